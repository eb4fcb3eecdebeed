#pragma once
// The programs of the desktop's windows that are not among the chat programs: what the user
// may add to the list without looking up a WM_CLASS by hand.
#include <string>
#include <vector>

#include "core/platform/chat_desktop.h"

namespace lq {

// One program, by its WM_CLASS, with the title of one of its windows.
struct OtherProgram {
  std::string program;   // the name to list: the WM_CLASS class part or the instance
  std::string instance;  // the instance part
  std::string title;     // a title of one of its titled normal windows
  bool operator==(const OtherProgram&) const = default;
};

// The programs of the titled normal windows that no name of `programs` matches (instance or
// class, any case), one each, in the order their first window is listed: by the class, and
// also by the instance where that differs from the class beyond case (the one name that tells
// a browser's app window from the browser's own); windows without a WM_CLASS are left out.
std::vector<OtherProgram> OtherPrograms(const std::vector<platform::ClientWindow>& windows,
                                        const std::vector<std::string>& programs);

// `programs` with `name` added at its end, unless a name equal to it without case is there.
std::vector<std::string> WithProgram(std::vector<std::string> programs, const std::string& name);

}  // namespace lq
