#pragma once
// What Wine's desktop process (explorer.exe, which holds the clipboard for every program of its
// Wine server) has taken in of the clipboard owner's answers. It asks a new owner for its
// TARGETS and only then drops the copy it kept of the text before (a paste before that gets
// the old text); on a paste it asks for the text and hands it to the pasting program once it
// has it. An answer is taken in once the requestor deletes the property it came in, as a
// requestor does when done with it (ICCCM). Not thread-safe: its owner's lock guards it.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/x11_client_identity.h"

struct _XDisplay;

namespace lq::platform {

class ClipboardIntakes {
 public:
  // Watches the answer to a request of `text` (the owner's count of texts) put in `property`
  // of `requestor`, a window of process `process`: its TARGETS (`serial` 0) or the text itself
  // (`serial` the request's number, see FetchMark). The owner's connection must see its
  // deletion: call before the answer goes out.
  void Watch(_XDisplay* display, unsigned long requestor, unsigned long property, std::uint64_t text,
             std::uint64_t serial, const ProcessFacts& process);
  // Notes a text taken in whole another way (the last piece of an INCR transfer).
  void Taken(std::uint64_t text, std::uint64_t serial, const ProcessFacts& process);
  // Notes a deleted property; true when it was a watched answer.
  bool Deleted(unsigned long window, unsigned long property);
  // Whether Wine's desktop process of the Wine server of `chat` has taken in the targets of
  // `text`.
  bool TakenIn(std::uint64_t text, const ProcessFacts& chat) const;
  // Whether that process has asked for the targets of `text`, taken in or not: it asks only from
  // its event loop, so once it does, it is done with whatever it was doing when `text` came.
  bool TargetsAsked(std::uint64_t text, const ProcessFacts& chat) const;
  // Whether it has taken in `text` itself, asked for after request number `mark`.
  bool TextTakenIn(std::uint64_t text, std::uint64_t mark, const ProcessFacts& chat) const;
  // Whether an answer put on `window` is still watched.
  bool Watches(unsigned long window) const;
  // Forgets every answer (a new text is on the clipboard); the windows it watched are left
  // alone unless `keep` names one that other work of the owner still watches.
  void Clear(_XDisplay* display, const std::function<bool(unsigned long window)>& keep);

 private:
  struct Intake {
    unsigned long requestor;  // a window
    unsigned long property;   // an atom
    std::uint64_t text;
    std::uint64_t serial;  // 0: the targets
    ProcessFacts process;
    bool done;
  };
  std::vector<Intake> intakes_;
};

}  // namespace lq::platform
