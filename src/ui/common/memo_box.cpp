#include "ui/common/memo_box.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <string_view>
#include <utility>

#include "core/text/byte_text.h"

namespace lq::ui {

namespace {

// Line ends as the box takes them: CR LF and a lone CR each end one line with LF. One pass.
QString LfLineEnds(QString text) {
  if (!text.contains(QLatin1Char('\r'))) return text;
  QChar* out = text.data();
  const QChar* in = out;
  const QChar* const end = in + text.size();
  for (; in < end; ++in) {
    if (*in != QLatin1Char('\r')) {
      *out++ = *in;
      continue;
    }
    *out++ = QLatin1Char('\n');
    if (in + 1 < end && in[1] == QLatin1Char('\n')) ++in;
  }
  text.truncate(out - text.constData());
  return text;
}

// The bytes of a text as the program counts them (its GBK form).
qsizetype TextBytes(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return static_cast<qsizetype>(GbkByteLength(std::string_view(utf8.constData(), utf8.size())));
}

}  // namespace

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent) {}

void MemoBox::SetPasteLimit(qsizetype max_bytes, std::function<void()> on_refused) {
  max_bytes_ = max_bytes;
  on_refused_ = std::move(on_refused);
}

void MemoBox::SetLongPasteTidy(qsizetype from_chars, std::function<void(const QString& text)> tidy) {
  tidy_from_chars_ = from_chars;
  tidy_ = std::move(tidy);
}

void MemoBox::insertFromMimeData(const QMimeData* source) {
  if ((max_bytes_ > 0 || tidy_) && source != nullptr && source->hasText()) {
    // What the box would hold: its text (the document counts one character more) less the
    // selection the paste replaces, plus the pasted text.
    const QTextCursor cursor = textCursor();
    const qsizetype start = cursor.selectionStart();
    const qsizetype end = cursor.selectionEnd();
    const qsizetype kept = document()->characterCount() - 1 - (end - start);
    const QString pasted = LfLineEnds(source->text());
    const qsizetype chars = kept + pasted.size();
    // A character (a UTF-16 unit) is one or two bytes, a pair of units at least one: the text
    // is counted only when its length alone does not tell.
    if (max_bytes_ > 0 && chars > max_bytes_ / 2) {
      bool over = chars / 2 > max_bytes_;
      if (!over) {
        QString kept_text = toPlainText();
        kept_text.remove(start, end - start);
        over = TextBytes(kept_text) + TextBytes(pasted) > max_bytes_;
      }
      if (over) {
        if (on_refused_) on_refused_();
        return;
      }
    }
    if (tidy_ && chars > tidy_from_chars_) {
      QString text = toPlainText();
      text.replace(start, end - start, pasted);
      tidy_(text);
      return;
    }
  }
  QPlainTextEdit::insertFromMimeData(source);
}

void SetPasteLimit(QPlainTextEdit* box, qsizetype max_bytes, std::function<void()> on_refused) {
  if (auto* memo = dynamic_cast<MemoBox*>(box)) memo->SetPasteLimit(max_bytes, std::move(on_refused));
}

void SetLongPasteTidy(QPlainTextEdit* box, qsizetype from_chars,
                      std::function<void(const QString& text)> tidy) {
  if (auto* memo = dynamic_cast<MemoBox*>(box)) memo->SetLongPasteTidy(from_chars, std::move(tidy));
}

}  // namespace lq::ui
