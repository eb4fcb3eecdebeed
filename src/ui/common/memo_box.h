#pragma once
// The multi-line edit box of the windows. Its pastes (the keyboard, the context menu, drag and
// drop, the middle button) can be bounded: a paste that would leave more than the limit in the
// box is refused, the box stays as it was, and the window is told so it can say why.
#include <QPlainTextEdit>
#include <functional>

class QMimeData;

namespace lq::ui {

class MemoBox : public QPlainTextEdit {
 public:
  explicit MemoBox(QWidget* parent = nullptr);

  // At most `max_chars` characters after a paste (0: no limit); `on_refused` runs for each
  // refused paste.
  void SetPasteLimit(qsizetype max_chars, std::function<void()> on_refused);

 protected:
  void insertFromMimeData(const QMimeData* source) override;

 private:
  qsizetype max_chars_ = 0;
  std::function<void()> on_refused_;
};

// The limit on `box` when it is a MemoBox; nothing otherwise.
void SetPasteLimit(QPlainTextEdit* box, qsizetype max_chars, std::function<void()> on_refused);

}  // namespace lq::ui
