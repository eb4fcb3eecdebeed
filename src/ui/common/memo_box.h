#pragma once
// The multi-line edit box of the windows. Its pastes (the keyboard, the context menu, drag and
// drop, the middle button) can be bounded: a paste that would leave more bytes than the limit in
// the box is refused, the box stays as it was, and the window is told so it can say why. Bytes
// are counted as the program counts a text's bytes (its GBK form), line ends one byte each as
// the box keeps them. A long paste can be tidied at once: the window gets the text the box would
// hold (as the core reads it, MemoText's form) and puts in its own tidy form of it (the form the
// box takes on losing the focus), so the box never lays out a text of megabytes line by line.
#include <QPlainTextEdit>
#include <functional>
#include <string>

class QMimeData;

namespace lq::ui {

class MemoBox : public QPlainTextEdit {
 public:
  explicit MemoBox(QWidget* parent = nullptr);

  // At most `max_bytes` bytes after a paste (0: no limit); `on_refused` runs for each refused
  // paste.
  void SetPasteLimit(qsizetype max_bytes, std::function<void()> on_refused);
  // A paste that would leave more than `from_chars` characters in the box does not go in as it
  // is: `tidy` gets the box's text as it would be, as the core reads it (UTF-8, lines ended by
  // CR LF), and fills the box.
  void SetLongPasteTidy(qsizetype from_chars, std::function<void(const std::string& text)> tidy);

 protected:
  void insertFromMimeData(const QMimeData* source) override;

 private:
  qsizetype max_bytes_ = 0;
  std::function<void()> on_refused_;
  qsizetype tidy_from_chars_ = 0;
  std::function<void(const std::string& text)> tidy_;
};

// From how many characters a paste into a filter tool's list box is tidied at once: a list
// longer than anyone edits by hand, still laid out at once as it stands.
constexpr qsizetype kTidiedPasteChars = 16 * 1024;

// The limit on `box` when it is a MemoBox; nothing otherwise.
void SetPasteLimit(QPlainTextEdit* box, qsizetype max_bytes, std::function<void()> on_refused);
void SetLongPasteTidy(QPlainTextEdit* box, qsizetype from_chars,
                      std::function<void(const std::string& text)> tidy);

}  // namespace lq::ui
