#include "ui/common/control_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <cstring>

namespace lq::ui {

namespace {
// The text with CR LF line ends turned into LF, in one pass (a list of megabytes goes through).
QString ToWidget(const std::string& text) {
  if (text.find("\r\n") == std::string::npos) return QString::fromStdString(text);
  std::string lf;
  lf.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') lf += text[i];
  return QString::fromStdString(lf);
}
}  // namespace

std::string ControlText(const QWidget* control) {
  if (auto* line = qobject_cast<const QLineEdit*>(control)) return line->text().toStdString();
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text().toStdString();
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(control)) return MemoText(memo->toPlainText());
  return {};
}

std::string MemoText(const QString& text) {
  // One pass over the UTF-8 form: every LF gets its CR.
  const QByteArray utf8 = text.toUtf8();
  const char* from = utf8.constData();
  const char* const end = from + utf8.size();
  std::string out;
  out.reserve(static_cast<std::size_t>(utf8.size() + std::count(from, end, '\n')));
  while (from < end) {
    const auto* lf = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    if (lf == nullptr) {
      out.append(from, end);
      break;
    }
    out.append(from, lf);
    out.append("\r\n");
    from = lf + 1;
  }
  return out;
}

void SetControlText(QWidget* control, const std::string& text) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    line->setText(ToWidget(text));
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(ToWidget(text));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
    const QString s = ToWidget(text);
    if (memo->toPlainText() != s) memo->setPlainText(s);
  }
}

void AppendControlText(QWidget* control, const std::string& text) {
  if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToWidget(text));
  } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
    line->setText(line->text() + ToWidget(text));
  }
}

}  // namespace lq::ui
