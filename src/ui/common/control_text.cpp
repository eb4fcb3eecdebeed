/*
 * Moves text between the core's UTF-8 std::string and Qt controls. Going in, ToWidget drops the CR
 * of each CR LF pair, so the widgets hold LF line ends. Going out, a multi-line box's text is
 * encoded to UTF-8 by hand, with every line end as CR LF. MemoTextSize first sizes the result and
 * WriteMemoText then writes it, so the two must count each UTF-16 unit the same way.
 */
#include "ui/common/control_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace lq::ui {

namespace {
// The text with CR LF line ends turned into LF, in one pass (a list of megabytes goes through).
QString ToWidget(const std::string& text) {
  // With no CR LF in the text, it converts directly and makes no copy.
  if (text.find("\r\n") == std::string::npos) return QString::fromStdString(text);
  std::string lf;
  lf.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') lf += text[i];
  return QString::fromStdString(lf);
}
}  // namespace

std::string ControlText(const QWidget* control) {
  // Line edit and label texts come back as UTF-8 with their line ends unchanged.
  if (auto* line = qobject_cast<const QLineEdit*>(control)) return line->text().toStdString();
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text().toStdString();
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(control)) return MemoText(memo->toPlainText());
  return {};
}

std::size_t MemoTextSize(QStringView text) {
  const char16_t* const units = text.utf16();
  const qsizetype size = text.size();
  // A unit is one byte at least; a CR or LF that ends a line alone gets its partner.
  std::size_t bytes = static_cast<std::size_t>(size);
  for (qsizetype at = 0; at < size; ++at) {
    const char16_t u = units[at];
    if (u < 0x80) {
      // An LF adds a byte only when no CR comes before it, and a CR only when no LF follows it:
      // "\r\n" stays 2 bytes, while a lone "\n" or "\r" becomes 2.
      if (u == '\n') bytes += at == 0 || units[at - 1] != '\r';
      if (u == '\r') bytes += at + 1 == size || units[at + 1] != '\n';
    } else if (u < 0x800) {
      // Units from 0x80 to 0x7FF take two bytes.
      bytes += 1;
    } else if (QChar::isHighSurrogate(u) && at + 1 < size && QChar::isLowSurrogate(units[at + 1])) {
      bytes += 2;  // four bytes for the pair's two units
      // Skips the low half, which has already been counted.
      ++at;
    } else {
      bytes += 2;  // three bytes (a lone half of a pair as U+FFFD)
    }
  }
  return bytes;
}

char* WriteMemoText(QStringView text, char* to) {
  const char16_t* const units = text.utf16();
  const qsizetype size = text.size();
  for (qsizetype at = 0; at < size; ++at) {
    const char16_t u = units[at];
    if (u < 0x80 && u != '\r' && u != '\n') {
      *to++ = static_cast<char>(u);
    } else if (u == '\r' || u == '\n') {
      // A CR LF pair takes both units and writes one CR LF, just as a lone CR or LF does.
      if (u == '\r' && at + 1 < size && units[at + 1] == '\n') ++at;
      *to++ = '\r';
      *to++ = '\n';
    } else if (u < 0x800) {
      *to++ = static_cast<char>(0xC0 | (u >> 6));
      *to++ = static_cast<char>(0x80 | (u & 0x3F));
    } else if (QChar::isHighSurrogate(u) && at + 1 < size && QChar::isLowSurrogate(units[at + 1])) {
      const char32_t c = QChar::surrogateToUcs4(u, units[++at]);
      *to++ = static_cast<char>(0xF0 | (c >> 18));
      *to++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *to++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      const char16_t c = QChar::isSurrogate(u) ? char16_t{0xFFFD} : u;  // a lone half of a pair
      *to++ = static_cast<char>(0xE0 | (c >> 12));
      *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *to++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // Returning the end lets several writes be chained into one buffer.
  return to;
}

std::string MemoText(const QString& text) {
  // The buffer is sized exactly, so WriteMemoText fills it with no resizing.
  std::string out(MemoTextSize(text), '\0');
  WriteMemoText(text, out.data());
  return out;
}

void SetControlText(QWidget* control, const std::string& text) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    line->setText(ToWidget(text));
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(ToWidget(text));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
    const QString s = ToWidget(text);
    // Skipping an unchanged text keeps setPlainText from resetting the document and its undo
    // history.
    if (memo->toPlainText() != s) memo->setPlainText(s);
  }
}

void AppendControlText(QWidget* control, const std::string& text) {
  if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
    // A separate cursor on the document leaves the widget's own cursor and selection where they
    // were.
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToWidget(text));
  } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
    line->setText(line->text() + ToWidget(text));
  }
}

}  // namespace lq::ui
