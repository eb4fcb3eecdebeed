#pragma once
// The X11 clipboard (the CLIPBOARD selection, ICCCM) with an owner of our own: a thread with
// its own connection that serves the text it holds whenever another program asks for it (a
// large text in INCR pieces), so a paste works while the thread that put the text there waits
// for the paste. It notes which X client and process fetched which text (by the X-Resource
// extension), so a chat's paste can be told from a clipboard manager's fetch. It keeps another
// owner's contents whole, every form of them, and offers them again (Keep, Restore). Its parts:
// ownership and serving (x11_clipboard.cpp), intake of others' contents (x11_clipboard_read.cpp)
// and the paste proof (x11_clipboard_proof.cpp).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/chat_desktop.h"
#include "platform/x11_client_identity.h"
#include "platform/x11_clipboard_intake.h"

namespace lq::platform {

class X11ClipboardOwner : public ChatClipboard {
 public:
  // What the clipboard keeps of another owner's contents at most, all its forms together.
  static constexpr std::size_t kKeepLimit = 64 * 1024 * 1024;

  // nullptr when the display cannot be opened (nullptr name: $DISPLAY) or the owner's thread
  // cannot start; `error` (when given) then says which, in the user's words. Keep keeps at most
  // `keep_limit` bytes of another owner's contents.
  static std::unique_ptr<X11ClipboardOwner> Start(const char* display_name = nullptr,
                                                  std::string* error = nullptr,
                                                  std::size_t keep_limit = kKeepLimit);
  ~X11ClipboardOwner() override;
  X11ClipboardOwner(const X11ClipboardOwner&) = delete;
  X11ClipboardOwner& operator=(const X11ClipboardOwner&) = delete;

  std::optional<std::string> Text(std::stop_token stop) override;
  bool SetText(const std::string& text) override;
  std::optional<ClipboardContents> Keep(std::stop_token stop) override;
  bool Restore(const ClipboardContents& contents) override;
  std::uint64_t FetchMark() override;
  std::uint64_t Requests() override;
  bool WaitUntilTakenIn(WindowHandle chat, std::chrono::milliseconds timeout, std::stop_token stop) override;
  bool WaitUntilFetchedAfter(std::uint64_t mark, WindowHandle chat, std::chrono::milliseconds timeout,
                             std::stop_token stop) override;
  bool AskedSince(std::uint64_t mark, WindowHandle chat) override;

 private:
  struct State;
  struct Fetch {
    std::uint64_t serial;      // when its request came (see FetchMark)
    std::uint64_t generation;  // which text
    unsigned long client;      // the asking program's X client (its resource base), 0 unknown
    ProcessFacts process;      // that client's process, when the server tells it
    std::chrono::steady_clock::time_point done;  // when it was served whole
  };
  struct OwnedForm;
  enum class Converted { Whole, Refused, NoAnswer, TooLarge };
  explicit X11ClipboardOwner(std::unique_ptr<State> state);
  // Takes the clipboard for `text` and `forms` (none: the text in its text forms). Owner thread
  // only.
  bool Own(const std::string& text, std::vector<OwnedForm> forms);
  // Asks the owner for `target` (an atom) into `property` and takes it in (see Keep). Owner
  // thread only.
  Converted Convert(unsigned long target, unsigned long property, std::size_t room,
                    std::chrono::steady_clock::time_point deadline, std::stop_token stop,
                    ClipboardTarget* form);
  // The clipboard's text as another owner gives it; nullopt when it does not in time. Owner
  // thread only.
  std::optional<std::string> ReadText(std::chrono::steady_clock::time_point deadline, std::stop_token stop);
  std::string AtomName(unsigned long atom);  // owner thread only
  bool ServeForm(unsigned long requestor, unsigned long property, unsigned long type, int format,
                 const std::string& data, std::uint64_t serial);
  // Runs `command` on the owner thread and waits for it; false (not run) once the thread is
  // gone.
  bool RunOnOwner(const std::function<void()>& command);
  void Run();
  void Dispatch(void* event);
  void Fetched(std::uint64_t serial, std::uint64_t generation, unsigned long requestor);
  // The resource base of the X client that made `xid`; 0 when the server cannot tell (no
  // X-Resource extension, or no client holds that range). Owner thread only.
  unsigned long ClientOf(unsigned long xid);
  // The X client whose fetches count as the paste of `chat`: the one rule for which program's
  // transfer is the chat's own. Owner thread only.
  unsigned long ChatClientOf(WindowHandle chat);
  // Takes in the requests already at the server. Owner thread only.
  void TakeInRequests();
  // ClientOf, remembered for the requestor windows of the current text. Owner thread only.
  unsigned long RequestorClient(unsigned long requestor);
  // The process of a requestor window's client, remembered likewise. Owner thread only.
  const ProcessFacts& RequestorProcess(unsigned long requestor);
  // Whether the owner still watches events on a requestor's window. Owner thread only.
  bool StillWatched(unsigned long requestor);
  // Offers the text anew and waits until Wine's desktop process of the chat's Wine server asks
  // for its targets (see WaitUntilFetchedAfter).
  bool ReofferedTargetsAsked(const ProcessFacts& chat_process, std::chrono::steady_clock::time_point deadline,
                             std::stop_token stop);
  bool PingAnswered(WindowHandle chat, std::chrono::steady_clock::time_point deadline, std::stop_token stop);
  // Serves the requests at the server and the INCR transfers under way until those end, at
  // most kAnswerTimeout long. Owner thread only.
  void FinishServing();

  std::unique_ptr<State> state_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<std::function<void()>> commands_;
  std::uint64_t generation_ = 0;                       // counts the texts put on the clipboard
  std::uint64_t request_serial_ = 0;                   // counts the requests for them
  std::uint64_t all_requests_ = 0;                     // counts every request, of any target
  std::vector<Fetch> fetches_;                         // of the current text
  std::chrono::steady_clock::time_point mark_time_{};  // of the last FetchMark
  // When each X client last asked for the clipboard (any target), by its resource base.
  std::map<unsigned long, std::chrono::steady_clock::time_point> last_request_;
  // The serial (see FetchMark) of each X client's last request for the text.
  std::map<unsigned long, std::uint64_t> last_text_request_;
  std::map<unsigned long, unsigned long> requestor_clients_;   // owner thread only
  std::map<unsigned long, ProcessFacts> requestor_processes_;  // owner thread only
  ClipboardIntakes intakes_;                                   // of the current text
  // How many times each program has fetched the text for one paste (the most seen), by its
  // run: a new program given the X client id of one gone does not inherit its habit.
  std::map<ProcessRun, int> fetches_per_paste_;
  bool stop_ = false;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace lq::platform
