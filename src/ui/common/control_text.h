#pragma once
// Texts of the tool windows' controls as the core reads them: UTF-8, multi-line boxes with
// CR LF line ends.
#include <QString>
#include <string>

class QWidget;

namespace lq::ui {

// The text of an edit box (QLineEdit or QPlainTextEdit) or a label; "" for other widgets.
std::string ControlText(const QWidget* control);
// A multi-line box's text (lines ended by LF) as the core reads it: UTF-8, lines ended by CR LF.
// Linear in the text's length.
std::string MemoText(const QString& text);
void SetControlText(QWidget* control, const std::string& text);
// Adds text at the end of an edit box without moving the user's cursor.
void AppendControlText(QWidget* control, const std::string& text);

}  // namespace lq::ui
