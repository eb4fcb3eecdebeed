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

void MemoBox::SetLongPasteTidy(qsizetype from_chars, std::function<void(const QString& text)> tidy) {
  tidy_from_chars_ = from_chars;
  tidy_ = std::move(tidy);
}

void MemoBox::insertFromMimeData(const QMimeData* source) {
  if ((max_chars_ > 0 || tidy_) && source != nullptr && source->hasText()) {
    // What the box would hold: its text (the document counts one character more) less the
    // selection the paste replaces, plus the pasted text.
    const QTextCursor cursor = textCursor();
    const qsizetype start = cursor.selectionStart();
    const qsizetype end = cursor.selectionEnd();
    const qsizetype kept = document()->characterCount() - 1 - (end - start);
    QString pasted = source->text();
    if (max_chars_ > 0 && kept + pasted.size() > max_chars_) {
      if (on_refused_) on_refused_();
      return;
    }
    if (tidy_ && kept + pasted.size() > tidy_from_chars_) {
      // Line ends as the box would take them: CR LF and a lone CR each end one line.
      pasted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      pasted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
      QString text = toPlainText();
      text.replace(start, end - start, pasted);
      tidy_(text);
      return;
    }
  }
  QPlainTextEdit::insertFromMimeData(source);
}

void SetPasteLimit(QPlainTextEdit* box, qsizetype max_chars, std::function<void()> on_refused) {
  if (auto* memo = dynamic_cast<MemoBox*>(box)) memo->SetPasteLimit(max_chars, std::move(on_refused));
}

void SetLongPasteTidy(QPlainTextEdit* box, qsizetype from_chars,
                      std::function<void(const QString& text)> tidy) {
  if (auto* memo = dynamic_cast<MemoBox*>(box)) memo->SetLongPasteTidy(from_chars, std::move(tidy));
}

}  // namespace lq::ui
