#pragma once
// Changes one key of "lqycq.ini" in place: the user's other lines, comments and order stay
// as they are.
#include <QString>
#include <string>

namespace lq::ui {

// Adds `program` (a WM_CLASS name) to [group_send] programs of the file at `path`: appended to
// the list the file holds, or, where the file has no such key, to the program's default list;
// a name already listed (any case) changes nothing. The file is replaced in one step, owner-only.
// False, with the reason in the user's words in `error`, when the name cannot be a list item
// (a comma, a quote, a line break and the like) or the file cannot be read or written.
bool AddGroupSendProgram(const QString& path, const std::string& program, std::string* error);

}  // namespace lq::ui
