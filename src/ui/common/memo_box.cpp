#include "ui/common/memo_box.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>

namespace lq::ui {

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent) {}

void MemoBox::SetPasteLimit(qsizetype max_chars, std::function<void()> on_refused) {
  max_chars_ = max_chars;
  on_refused_ = std::move(on_refused);
}

void MemoBox::insertFromMimeData(const QMimeData* source) {
  if (max_chars_ > 0 && source != nullptr && source->hasText()) {
    // What the box would hold: its text (the document counts one character more) less the
    // selection the paste replaces, plus the pasted text.
    const QTextCursor cursor = textCursor();
    const qsizetype kept =
        document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    if (kept + source->text().size() > max_chars_) {
      if (on_refused_) on_refused_();
      return;
    }
  }
  QPlainTextEdit::insertFromMimeData(source);
}

void SetPasteLimit(QPlainTextEdit* box, qsizetype max_chars, std::function<void()> on_refused) {
  if (auto* memo = dynamic_cast<MemoBox*>(box)) memo->SetPasteLimit(max_chars, std::move(on_refused));
}

}  // namespace lq::ui
