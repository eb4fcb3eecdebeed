#include "ui/common/control_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace lq::ui {

namespace {
QString ToWidget(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}
}  // namespace

std::string ControlText(const QWidget* control) {
  if (auto* line = qobject_cast<const QLineEdit*>(control)) return line->text().toStdString();
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text().toStdString();
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(control)) return MemoText(memo->toPlainText());
  return {};
}

std::string MemoText(QString text) {
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return text.toStdString();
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
