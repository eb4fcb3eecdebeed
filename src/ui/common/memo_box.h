#pragma once
// The multi-line edit box of the windows. Its pastes (the keyboard, the context menu, drag and
// drop, the middle button) can be bounded: a paste that would leave more bytes than the limit in
// the box is refused, the box stays as it was, and the window is told so it can say why. Bytes
// are counted as the program counts a text's bytes (its GBK form), line ends one byte each as
// the box keeps them. A long paste can be tidied at once: the window's tidy gets the text the
// box would hold (as the core reads it, MemoText's form) and gives back what the window shows
// (its own tidy form of it, the form the box takes on losing the focus), so the box never lays
// out a text of megabytes line by line.
//
// Where the program reads the desktop's clipboard itself (SetClipboardReader), a paste from it
// into a box with a tidy is read, counted and tidied on a task: the window answers meanwhile,
// and the box, busy, takes no edit and no other paste until the paste lands. A paste that lands
// at once (a short one) goes in before the key's turn ends, as any other paste does.
#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "core/jobs/task_runner.h"

class QMimeData;

namespace lq::ui {

// A long paste's tidy: gets the box's text as it would be, as the core reads it (UTF-8, lines
// ended by CR LF), possibly on a task's thread, and touches no widget; returns what the window
// then does on its own thread to show the tidy text (nothing: the box stays as it was).
using LongPasteTidy = std::function<std::function<void()>(const std::string& text)>;

// The desktop's clipboard as a paste reads it off the window's thread: its text as UTF-8 (""
// when it holds none or its owner does not give it); the read ends soon once `stop` is
// requested.
using ClipboardReader = std::function<std::string(std::stop_token stop)>;

class MemoBox : public QPlainTextEdit {
 public:
  explicit MemoBox(QWidget* parent = nullptr);
  ~MemoBox() override;  // a paste still being read is cancelled

  // At most `max_bytes` bytes after a paste (0: no limit); `on_refused` runs for each refused
  // paste.
  void SetPasteLimit(qsizetype max_bytes, std::function<void()> on_refused);
  // A paste that would leave more than `from_chars` characters in the box does not go in as it
  // is: `tidy` gets the box's text as it would be and says what the window shows.
  void SetLongPasteTidy(qsizetype from_chars, LongPasteTidy tidy);
  // Whether a paste is being read into the box.
  bool PasteBusy() const { return pending_ != nullptr; }

 protected:
  void insertFromMimeData(const QMimeData* source) override;

 private:
  struct Pending;
  // The paste of `source` weighed, counted and tidied here, on the window's thread.
  void PasteNow(const QMimeData* source);
  // The clipboard read by `read` on a task; false when no task could start.
  bool StartClipboardPaste(const ClipboardReader& read);
  // What a paste read on a task comes to, put into the box (once).
  void Land(const std::shared_ptr<Pending>& pending);
  void SetBusy(bool busy);

  qsizetype max_bytes_ = 0;
  std::function<void()> on_refused_;
  qsizetype tidy_from_chars_ = 0;
  LongPasteTidy tidy_;
  std::shared_ptr<Pending> pending_;  // the paste being read
  TaskHandle paste_task_;
  bool busy_ = false;
  bool read_only_before_ = false;
};

// From how many characters a paste into a filter tool's list box is tidied at once: a list
// longer than anyone edits by hand, still laid out at once as it stands.
constexpr qsizetype kTidiedPasteChars = 16 * 1024;

// The limit on `box` when it is a MemoBox; nothing otherwise.
void SetPasteLimit(QPlainTextEdit* box, qsizetype max_bytes, std::function<void()> on_refused);
void SetLongPasteTidy(QPlainTextEdit* box, qsizetype from_chars, LongPasteTidy tidy);

// Set by the program where it reads the desktop's clipboard itself (nothing: the toolkit reads
// it on the window's thread). The reader outlives every task that calls it.
void SetClipboardReader(ClipboardReader read);

}  // namespace lq::ui
