#pragma once
// Texts of the tool windows' controls as the core reads them: UTF-8, multi-line boxes with
// CR LF line ends.
#include <QString>
#include <QStringView>
#include <cstddef>
#include <string>

class QWidget;

namespace lq::ui {

// The text of an edit box (QLineEdit or QPlainTextEdit) or a label; "" for other widgets.
std::string ControlText(const QWidget* control);
// A multi-line box's text as the core reads it: UTF-8, every line end (LF, CR LF or a lone CR)
// a CR LF. One pass over the text, the result written in place.
std::string MemoText(const QString& text);
// The size of MemoText(text) in bytes, and MemoText(text) written at `to` (that many bytes; the
// end of what was written returned), for a text put together from pieces without copying them.
std::size_t MemoTextSize(QStringView text);
char* WriteMemoText(QStringView text, char* to);
void SetControlText(QWidget* control, const std::string& text);
// Adds text at the end of an edit box without moving the user's cursor.
void AppendControlText(QWidget* control, const std::string& text);

}  // namespace lq::ui
