#include "ui/common/memo_box.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <string_view>
#include <utility>

#include "core/text/byte_text.h"
#include "ui/common/control_text.h"

namespace lq::ui {

namespace {

// Line ends as the box keeps them: a CR LF pair is one.
qsizetype CrLfPairs(QStringView text) {
  qsizetype pairs = 0;
  for (qsizetype at = 0; at + 1 < text.size(); ++at)
    if (text[at] == QLatin1Char('\r') && text[at + 1] == QLatin1Char('\n')) ++pairs;
  return pairs;
}

// The bytes of a text as the program counts them (its GBK form), line ends one byte each as
// the box keeps them. A piece at a time, so that a text of megabytes is never copied whole.
qsizetype BoxBytes(QStringView text) {
  constexpr qsizetype kPiece = 1 << 15;
  qsizetype bytes = 0;
  for (qsizetype at = 0; at < text.size();) {
    qsizetype size = std::min(kPiece, text.size() - at);
    if (at + size < text.size() && text[at + size - 1].isHighSurrogate()) --size;  // pairs whole
    const QStringView piece = text.mid(at, size);
    at += size;
    if (std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.unicode() < 0x80; })) {
      bytes += size;
      continue;
    }
    const QByteArray utf8 = piece.toUtf8();
    bytes += static_cast<qsizetype>(GbkByteLength(std::string_view(utf8.constData(), utf8.size())));
  }
  return bytes - CrLfPairs(text);
}

}  // namespace

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent) {}

void MemoBox::SetPasteLimit(qsizetype max_bytes, std::function<void()> on_refused) {
  max_bytes_ = max_bytes;
  on_refused_ = std::move(on_refused);
}

void MemoBox::SetLongPasteTidy(qsizetype from_chars, std::function<void(const std::string& text)> tidy) {
  tidy_from_chars_ = from_chars;
  tidy_ = std::move(tidy);
}

void MemoBox::insertFromMimeData(const QMimeData* source) {
  if ((max_bytes_ > 0 || tidy_) && source != nullptr && source->hasText()) {
    // What the box would hold: its text (the document counts one character more) less the
    // selection the paste replaces, plus the pasted text. A text of megabytes is read in place:
    // copying it costs more than reading it.
    const QTextCursor cursor = textCursor();
    const qsizetype start = cursor.selectionStart();
    const qsizetype end = cursor.selectionEnd();
    const qsizetype kept = document()->characterCount() - 1 - (end - start);
    const QString pasted = source->text();
    const qsizetype chars = kept + pasted.size() - CrLfPairs(pasted);
    const bool tidied = tidy_ && chars > tidy_from_chars_;
    const bool counted = max_bytes_ > 0 && chars > max_bytes_ / 2;
    const QString text = tidied || counted ? toPlainText() : QString();
    const QStringView before = QStringView(text).left(start);
    const QStringView after = QStringView(text).mid(std::min(end, text.size()));
    // A character (a UTF-16 unit) is one or two bytes, a pair of units at least one: the text
    // is counted only when its length alone does not tell.
    if (counted &&
        (chars / 2 > max_bytes_ || BoxBytes(before) + BoxBytes(pasted) + BoxBytes(after) > max_bytes_)) {
      if (on_refused_) on_refused_();
      return;
    }
    if (tidied) {
      std::string core(MemoTextSize(before) + MemoTextSize(pasted) + MemoTextSize(after), '\0');
      WriteMemoText(after, WriteMemoText(pasted, WriteMemoText(before, core.data())));
      tidy_(core);
      return;
    }
  }
  QPlainTextEdit::insertFromMimeData(source);
}

void SetPasteLimit(QPlainTextEdit* box, qsizetype max_bytes, std::function<void()> on_refused) {
  if (auto* memo = dynamic_cast<MemoBox*>(box)) memo->SetPasteLimit(max_bytes, std::move(on_refused));
}

void SetLongPasteTidy(QPlainTextEdit* box, qsizetype from_chars,
                      std::function<void(const std::string& text)> tidy) {
  if (auto* memo = dynamic_cast<MemoBox*>(box)) memo->SetLongPasteTidy(from_chars, std::move(tidy));
}

}  // namespace lq::ui
