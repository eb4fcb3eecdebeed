// Intake of what other programs put on the clipboard: its text, and every form of it as a
// clipboard manager keeps them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

#include "platform/x11_clipboard.h"
#include "platform/x11_clipboard_state.h"
#include "platform/x11_support.h"

namespace lq::platform {

namespace {
// Targets that describe the clipboard or act on it rather than hold a form of its contents.
constexpr const char* kMetaTargets[] = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE"};

enum class PropertyRead { Whole, Missing, TooLarge };

// Reads and deletes `property` of `window`: its type, its format and its items, those of 16
// and 32 bits as 2 and 4 bytes each (Xlib hands them over as shorts and longs). TooLarge (the
// property deleted unread) when its data would take more than `room` bytes.
PropertyRead TakeProperty(Display* d, Window window, Atom property, std::size_t room, Atom* type, int* format,
                          std::string* data) {
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* bytes = nullptr;
  X11ErrorTrap trap(d);
  int status = XGetWindowProperty(d, window, property, 0, 0, False, AnyPropertyType, type, format, &count,
                                  &after, &bytes);
  if (bytes) XFree(bytes);
  bytes = nullptr;
  if (trap.Failed() || status != Success || *type == None) return PropertyRead::Missing;
  // `after` counts the bytes as the server holds them: items of 16 and 32 bits at their size.
  if (after > room) {
    XDeleteProperty(d, window, property);
    trap.Failed();
    return PropertyRead::TooLarge;
  }
  status = XGetWindowProperty(d, window, property, 0, static_cast<long>((after + 3) / 4), True,
                              AnyPropertyType, type, format, &count, &after, &bytes);
  if (trap.Failed() || status != Success || *type == None) {
    if (bytes) XFree(bytes);
    return PropertyRead::Missing;
  }
  data->clear();
  if (*format == 32) {
    const long* items = reinterpret_cast<const long*>(bytes);
    for (unsigned long i = 0; i < count; ++i) {
      const auto item = static_cast<std::uint32_t>(items[i]);
      data->append(reinterpret_cast<const char*>(&item), sizeof item);
    }
  } else if (*format == 16) {
    const short* items = reinterpret_cast<const short*>(bytes);
    for (unsigned long i = 0; i < count; ++i) {
      const auto item = static_cast<std::uint16_t>(items[i]);
      data->append(reinterpret_cast<const char*>(&item), sizeof item);
    }
  } else if (bytes) {
    data->assign(reinterpret_cast<const char*>(bytes), count);
  }
  if (bytes) XFree(bytes);
  return PropertyRead::Whole;
}
}  // namespace

// Reads events until one fits `wanted`, the deadline passes or `stop` is requested; every
// other event goes to `other`.
bool WaitForEventOrStop(Display* d, std::chrono::steady_clock::time_point deadline, std::stop_token stop,
                        const std::function<bool(const XEvent&)>& wanted, XEvent* found,
                        const std::function<void(XEvent&)>& other) {
  for (;;) {
    const auto slice =
        std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(kPollSliceMs));
    if (WaitForEvent(d, slice, wanted, found, other)) return true;
    if (stop.stop_requested() || std::chrono::steady_clock::now() >= deadline) return false;
  }
}

// Asks the owner for one target into `property` of the owner's window and takes its answer, a
// large one in INCR pieces, each announced by a new value of the property and taken by its
// deletion, until the empty piece. A transfer that outgrows `room` is left where it is: its
// owner gives up on it, and the property is used for nothing else in this read.
X11ClipboardOwner::Converted X11ClipboardOwner::Convert(Atom target, Atom property, std::size_t room,
                                                        std::chrono::steady_clock::time_point deadline,
                                                        std::stop_token stop, ClipboardTarget* form) {
  State& s = *state_;
  const auto other = [this](XEvent& e) { Dispatch(&e); };
  XDeleteProperty(s.display, s.window, property);
  XConvertSelection(s.display, s.clipboard, target, property, s.window, CurrentTime);
  XFlush(s.display);
  XEvent answer;
  const auto is_answer = [&s, target](const XEvent& e) {
    return e.type == SelectionNotify && e.xselection.requestor == s.window &&
           e.xselection.selection == s.clipboard && e.xselection.target == target;
  };
  // An owner may take the whole read's time over its answer (a busy program does).
  if (!WaitForEventOrStop(s.display, deadline, stop, is_answer, &answer, other)) return Converted::NoAnswer;
  if (answer.xselection.property == None) return Converted::Refused;
  Atom type = None;
  int format = 8;
  std::string value;
  const PropertyRead first = TakeProperty(s.display, s.window, property, room, &type, &format, &value);
  if (first == PropertyRead::Missing) return Converted::Refused;
  if (first == PropertyRead::TooLarge) return Converted::TooLarge;
  if (type == s.incr) {
    // (its value is a lower bound of the size)
    std::uint32_t announced = 0;
    if (value.size() >= sizeof announced) std::memcpy(&announced, value.data(), sizeof announced);
    if (announced > room) return Converted::TooLarge;  // the property is gone: the owner waits in vain
    value.clear();
    type = None;
    for (;;) {
      const auto is_piece = [&s, property](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == s.window && e.xproperty.atom == property &&
               e.xproperty.state == PropertyNewValue;
      };
      if (!WaitForEventOrStop(s.display, deadline, stop, is_piece, nullptr, other))
        return Converted::NoAnswer;
      std::string piece;
      Atom piece_type = None;
      int piece_format = 8;
      const PropertyRead read = TakeProperty(s.display, s.window, property, room - value.size(), &piece_type,
                                             &piece_format, &piece);
      if (read == PropertyRead::TooLarge) return Converted::TooLarge;
      if (read == PropertyRead::Missing || piece.empty()) break;
      if (type == None) {
        type = piece_type;
        format = piece_format;
      }
      value += piece;
    }
  }
  if (form) {
    form->type = AtomName(type);
    form->format = format;
    form->data = std::move(value);
  }
  return Converted::Whole;
}

std::string X11ClipboardOwner::AtomName(Atom atom) {
  if (atom == None) return {};
  X11ErrorTrap trap(state_->display);
  char* name = XGetAtomName(state_->display, atom);
  std::string text = name ? name : "";
  if (name) XFree(name);
  trap.Failed();
  return text;
}

// Owner thread only. The text in UTF-8: an owner that offers it only as STRING gives Latin-1.
std::optional<std::string> X11ClipboardOwner::ReadText(std::chrono::steady_clock::time_point deadline,
                                                       std::stop_token stop) {
  State& s = *state_;
  for (Atom target : {s.utf8_string, static_cast<Atom>(XA_STRING)}) {
    ClipboardTarget form;
    const Converted got = Convert(target, s.transfer, SIZE_MAX, deadline, stop, &form);
    if (got == Converted::NoAnswer)
      return std::nullopt;  // the owner does not answer, or the read was stopped
    if (got != Converted::Whole) continue;
    return target == XA_STRING ? Latin1ToUtf8(form.data) : form.data;
  }
  return std::string();  // an owner that has no text: the clipboard holds none
}

std::optional<std::string> X11ClipboardOwner::Text(std::stop_token stop) {
  std::optional<std::string> result;
  RunOnOwner([this, &result, &stop] {
    State& s = *state_;
    const Window owner = XGetSelectionOwner(s.display, s.clipboard);
    if (owner == s.window) {
      result = s.owns ? s.owned_text : std::string();
      return;
    }
    result = std::string();  // no owner: the clipboard holds no text
    if (owner == None) return;
    result = ReadText(std::chrono::steady_clock::now() + kReadTimeout, stop);
  });
  return result;
}

// The owner's list of targets first, then its text as Text reads it, asked for only in the text
// forms the list names (an owner that lists none gets no text request: some, as xclip does,
// answer every target with their one form, a picture of a hundred megabytes as "text"); an
// owner that lists nothing is asked for its text all the same. A clipboard whose text cannot be
// read is not kept at all. Then each listed target, until the size limit is reached; one read
// whole takes its room, one that does not fit or does not come in time is named lost. The
// forms of one owner come one after another, each within the read's time; an owner that
// stopped answering gets a short while for each further form.
std::optional<ClipboardContents> X11ClipboardOwner::Keep(std::stop_token stop) {
  std::optional<ClipboardContents> result;
  RunOnOwner([this, &result, &stop] {
    State& s = *state_;
    const Window owner = XGetSelectionOwner(s.display, s.clipboard);
    ClipboardContents contents;
    if (owner == s.window) {
      contents.owned = s.owns;
      contents.text = s.owns ? s.owned_text : std::string();
      if (s.owns)
        for (const OwnedForm& form : s.forms)
          contents.targets.push_back({AtomName(form.target), AtomName(form.type), form.format, form.data});
      result = std::move(contents);
      return;
    }
    if (owner == None) {
      contents.owned = false;
      result = std::move(contents);
      return;
    }
    ClipboardTarget list;
    const bool listed =
        Convert(s.targets, s.transfer, SIZE_MAX, std::chrono::steady_clock::now() + kReadTimeout, stop,
                &list) == Converted::Whole &&
        list.format == 32;
    if (stop.stop_requested()) return;
    std::vector<Atom> offered;
    for (std::size_t at = 0; listed && at + 4 <= list.data.size(); at += 4) {
      std::uint32_t atom = 0;
      std::memcpy(&atom, list.data.data() + at, 4);
      if (atom != None && std::find(offered.begin(), offered.end(), atom) == offered.end())
        offered.push_back(atom);
    }
    const auto lists = [&offered](Atom target) {
      return std::find(offered.begin(), offered.end(), target) != offered.end();
    };
    if (!listed || lists(s.utf8_string) || lists(XA_STRING)) {
      std::optional<std::string> text = ReadText(std::chrono::steady_clock::now() + kReadTimeout, stop);
      if (!text) return;
      contents.text = std::move(*text);
    }
    if (!listed) {
      result = std::move(contents);  // an owner that lists no targets: its text is all there is
      return;
    }
    std::size_t used = 0;
    bool answering = true;
    int slot = 0;
    for (Atom target : offered) {
      ClipboardTarget form;
      form.name = AtomName(target);
      if (form.name.empty() ||
          std::find_if(std::begin(kMetaTargets), std::end(kMetaTargets),
                       [&](const char* meta) { return form.name == meta; }) != std::end(kMetaTargets))
        continue;
      if (target == s.utf8_string && !contents.text.empty()) {
        // (the text read above, whatever its size)
        contents.targets.push_back({form.name, form.name, 8, contents.text});
        continue;
      }
      // Each form comes into a property of its own: a transfer given up leaves none behind in
      // the next one's.
      const Atom property =
          XInternAtom(s.display, ("_LQ_CLIPBOARD_FORM_" + std::to_string(slot++)).c_str(), False);
      const auto deadline = std::chrono::steady_clock::now() + (answering ? kReadTimeout : kAnswerTimeout);
      const Converted got = Convert(target, property, s.keep_limit - used, deadline, stop, &form);
      if (stop.stop_requested()) return;
      if (got == Converted::Whole) {
        used += form.data.size();
        contents.targets.push_back(std::move(form));
      } else if (got == Converted::TooLarge) {
        contents.lost.push_back({form.name, ClipboardLoss::TooLarge});
      } else if (got == Converted::NoAnswer) {
        answering = false;
        contents.lost.push_back({form.name, ClipboardLoss::NoAnswer});
      }
    }
    result = std::move(contents);
  });
  return result;
}

}  // namespace lq::platform
