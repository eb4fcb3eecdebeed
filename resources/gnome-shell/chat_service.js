// The program's service inside GNOME Shell: what a program outside the compositor cannot do on
// GNOME's Wayland session, exported on the user's session bus beside the shell's own name
// (org.gnome.Shell, object /io/github/lqplan/ChatDesktop). It lists the windows, makes one
// active, says which has the focus, says how long the user has left the keyboard and pointer
// alone, and presses one key chord into a window, but only where that window has the focus, no
// modifier is held, no modal dialog of the shell holds the keyboard and the user has been quiet
// long enough: all checked in the same turn of the compositor's main loop as the keys go out.
// Each extension file puts this text between its imports and its entry point.

const LQ_INTERFACE = `<node>
  <interface name="io.github.lqplan.ChatDesktop">
    <method name="ListWindows"><arg type="s" direction="out" name="json"/></method>
    <method name="Activate">
      <arg type="t" direction="in" name="id"/><arg type="b" direction="out" name="found"/>
    </method>
    <method name="Focus"><arg type="t" direction="out" name="id"/></method>
    <method name="UserIdle"><arg type="t" direction="out" name="milliseconds"/></method>
    <method name="PressChord">
      <arg type="t" direction="in" name="id"/><arg type="s" direction="in" name="chord"/>
      <arg type="t" direction="in" name="quiet_milliseconds"/><arg type="s" direction="out" name="result"/>
    </method>
  </interface>
</node>`;

const LQ_OBJECT_PATH = '/io/github/lqplan/ChatDesktop';

// How long a chord's keys may take to reach the window, and how often that is looked at.
const LQ_KEYS_TAKEN_IN_US = 2000000;
const LQ_LOOK_AGAIN_MS = 5;

// The keys of each chord, pressed in order and let go the other way round.
const LQ_CHORDS = {
    'ctrl-v': [Clutter.KEY_Control_L, Clutter.KEY_v],
    'return': [Clutter.KEY_Return],
    'ctrl-return': [Clutter.KEY_Control_L, Clutter.KEY_Return],
};

const LQ_MODIFIERS = Clutter.ModifierType.SHIFT_MASK | Clutter.ModifierType.CONTROL_MASK |
    Clutter.ModifierType.MOD1_MASK | Clutter.ModifierType.MOD4_MASK | Clutter.ModifierType.SUPER_MASK |
    Clutter.ModifierType.HYPER_MASK | Clutter.ModifierType.META_MASK;

// The X window of an Xwayland window (mutter describes it by its id, "0x..."); 0 for a native one.
function lqXWindowOf(window) {
    if (window.get_client_type() !== Meta.WindowClientType.X11)
        return 0;
    const id = parseInt(window.get_description(), 16);
    return Number.isFinite(id) ? id : 0;
}

class LqChatService {
    constructor() {
        const clutterBackend = global.stage.context?.get_backend?.() ?? Clutter.get_default_backend();
        const seat = clutterBackend.get_default_seat();
        this._keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
        this._backend = global.backend ?? Meta.get_backend();
        this._idle = this._backend.get_core_idle_monitor?.() ?? Meta.IdleMonitor.get_core();
        // Our own keys reset the compositor's idle time as the user's do. Mutter says which device
        // the last input came from whenever that changes: ours is the device that comes up after
        // our first chord, any other (a keyboard, a mouse, a remote desktop's) is the user's. While
        // ours was last, the user's last input is what it was before our keys or what a change to
        // one of theirs showed since.
        this._ownDevice = null;
        this._ownPending = false;
        this._ownLast = false;
        this._userBeforeOwn = 0;
        this._userSeenAt = 0;
        this._deviceChanged = this._backend.connect('last-device-changed', (backend, device) => {
            if (this._ownPending && !this._ownDevice && device?.get_device_node() === null)
                this._ownDevice = device;
            this._ownPending = false;
            this._ownLast = device !== null && device === this._ownDevice;
            if (!this._ownLast)
                this._userSeenAt = GLib.get_monotonic_time();
        });
        this._object = Gio.DBusExportedObject.wrapJSObject(LQ_INTERFACE, this);
        this._object.export(Gio.DBus.session, LQ_OBJECT_PATH);
    }

    destroy() {
        this._object.unexport();
        this._backend.disconnect(this._deviceChanged);
        this._keyboard = null;
    }

    _windows() {
        return global.display.list_all_windows().filter(w => !w.is_override_redirect());
    }

    _window(id) {
        return this._windows().find(w => w.get_id() === id) ?? null;
    }

    ListWindows() {
        const focus = global.display.focus_window;
        return JSON.stringify({
            focus: focus ? String(focus.get_id()) : '',
            windows: this._windows().map(w => ({
                id: String(w.get_id()),
                title: w.get_title() ?? '',
                app: w.get_wm_class() ?? w.get_gtk_application_id() ?? '',
                normal: w.get_window_type() === Meta.WindowType.NORMAL,
                x: lqXWindowOf(w),
                pid: w.get_pid(),
            })),
        });
    }

    Activate(id) {
        const window = this._window(id);
        if (!window)
            return false;
        // The X server's time where Xwayland runs: the user times of X windows are on its clock, and
        // an older time would lose to the X window in front.
        Main.activateWindow(window, global.display.get_current_time_roundtrip());
        return true;
    }

    Focus() {
        const focus = global.display.focus_window;
        return focus ? focus.get_id() : 0;
    }

    // How long ago the user last pressed a key or moved or clicked the pointer, in milliseconds.
    UserIdle() {
        const idle = this._idle.get_idletime();
        if (!this._ownLast)
            return idle;
        const user = Math.max(this._userBeforeOwn, this._userSeenAt);
        return Math.max(0, Math.floor((GLib.get_monotonic_time() - user) / 1000));
    }

    _press(id, chord, quietMilliseconds) {
        const keys = LQ_CHORDS[chord];
        if (!keys)
            return 'no-key';
        const focus = global.display.focus_window;
        if (!focus || focus.get_id() !== id)
            return 'not-focused';
        if (Main.modalCount > 0)
            return 'keyboard-grabbed';
        const [, , modifiers] = global.get_pointer();
        if (modifiers & LQ_MODIFIERS)
            return 'modifiers-held';
        if (this.UserIdle() < quietMilliseconds)
            return 'user-active';
        let time = GLib.get_monotonic_time();
        this._pressedAt = time;
        this._userBeforeOwn = time - this.UserIdle() * 1000;
        this._ownLast = true;
        this._ownPending = this._ownDevice === null;
        for (const key of keys)
            this._keyboard.notify_keyval(time++, key, Clutter.KeyState.PRESSED);
        for (const key of [...keys].reverse())
            this._keyboard.notify_keyval(time++, key, Clutter.KeyState.RELEASED);
        return 'pressed';
    }

    // Mutter takes the keys of a virtual device in through its input thread and hands them to the
    // window with the focus in a later turn of its main loop: the answer waits until they were taken
    // in (the compositor's last input is then no older than them, and no newer one follows), so that
    // no change of focus the caller asks for next can come before them.
    PressChordAsync([id, chord, quietMilliseconds], invocation) {
        const result = this._press(id, chord, quietMilliseconds);
        const answer = () => invocation.return_value(new GLib.Variant('(s)', [result]));
        if (result !== 'pressed') {
            answer();
            return;
        }
        const deadline = this._pressedAt + LQ_KEYS_TAKEN_IN_US;
        let seen = -1;
        GLib.timeout_add(GLib.PRIORITY_LOW, LQ_LOOK_AGAIN_MS, () => {
            const now = GLib.get_monotonic_time();
            const lastInput = now - this._idle.get_idletime() * 1000;
            const settled = lastInput >= this._pressedAt && Math.abs(lastInput - seen) < 1000;
            seen = lastInput;
            if (!settled && now < deadline)
                return GLib.SOURCE_CONTINUE;
            answer();
            return GLib.SOURCE_REMOVE;
        });
    }
}
