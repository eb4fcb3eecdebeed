// The user typing on GNOME: lines read from stdin typed, each followed by Return, into whatever
// has the focus, through mutter's remote desktop interface on the session bus (as a remote
// desktop client's keyboard, which mutter takes as the user's input, from a device of its own).
const {Gio, GLib} = imports.gi;

const bus = Gio.DBus.session;
const kReturn = 0xff0d;

function call(path, iface, method, args, type) {
    return bus.call_sync('org.gnome.Mutter.RemoteDesktop', path, iface, method, args,
        type ? new GLib.VariantType(type) : null, Gio.DBusCallFlags.NONE, -1, null);
}

const [session] = call('/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop',
    'CreateSession', null, '(o)').deepUnpack();
call(session, 'org.gnome.Mutter.RemoteDesktop.Session', 'Start', null, null);

function press(keysym) {
    for (const down of [true, false]) {
        call(session, 'org.gnome.Mutter.RemoteDesktop.Session', 'NotifyKeyboardKeysym',
            new GLib.Variant('(ub)', [keysym, down]), null);
    }
}

print('ready');
const input = new Gio.DataInputStream({base_stream: new Gio.UnixInputStream({fd: 0, close_fd: false})});
for (;;) {
    const [line] = input.read_line_utf8(null);
    if (line === null)
        break;
    for (const c of line)
        press(c.codePointAt(0));
    press(kReturn);
    print(`typed ${line}`);
}
