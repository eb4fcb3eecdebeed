/*
 * Builds and writes the program's own desktop entry. OwnDesktopEntry takes the packaged entry and
 * swaps in an Exec line from DesktopExecArgument, UserEntryFolder picks the folder, and
 * WriteDesktopEntry makes that folder, compares any file already there and writes through
 * WriteFileInOneStep. An empty entry from OwnDesktopEntry flows through to WriteDesktopEntry as
 * NoEntry.
 */
#include "core/files/desktop_entry.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

namespace lq {

namespace {

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    unsigned long code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3, code = lead & 0x07;
    } else {
      return false;
    }
    // Rejects a sequence cut short by the end of the text: the lead and its `more` continuation
    // bytes need text.size() - i > more.
    if (text.size() - i <= more) return false;
    for (std::size_t k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The least code point each length may carry, so an overlong form is refused; e.g. E0 80 80
    // decodes to 0, below 0x800.
    const unsigned long least[] = {0, 0x80, 0x800, 0x10000};
    if (code < least[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// Makes `folder` and what is missing above it; 0 or the errno of the step that failed.
int MakeFolders(const std::string& folder) {
  // Every prefix ending before a '/' and then the whole path is made in turn, starting at 1 so the
  // leading '/' of an absolute path never makes an empty name; "/a/b" tries "/a" then "/a/b".
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return errno;
  }
  struct stat info {};
  // EEXIST is also what a plain file in the way gives, so the last step checks that the path
  // really is a folder.
  if (::stat(folder.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

std::string DesktopExecArgument(const std::string& program) {
  const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string argument;
  // E.g. "/opt/lq app/lq" holds a space and becomes "/opt/lq app/lq" in double quotes; "/x/100%"
  // holds no reserved character and stays bare until the % is doubled below.
  if (program.find_first_of(reserved) == std::string::npos) {
    argument = program;
  } else {
    argument = "\"";
    for (char c : program) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') argument += '\\';
      argument += c;
    }
    argument += '"';
  }
  std::string value;
  // The second layer doubles backslashes again, so a program text a\b c becomes "a\\b c" inside
  // the quotes and "a\\\\b c" as stored.
  for (char c : argument) {
    switch (c) {
      case '%':
        value += "%%";
        break;
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value += c;
    }
  }
  return value;
}

std::string OwnDesktopEntry(std::string_view packaged, const std::string& program) {
  if (!IsUtf8(program)) return {};
  std::istringstream lines{std::string(packaged)};
  std::string entry;
  bool exec = false;
  for (std::string line; std::getline(lines, line);) {
    // Only the first line starting with "Exec=" is replaced (TryExec= does not match); later Exec
    // lines, such as those of action groups, stay as packaged. Each line gets a "\n", so a last
    // line without one gains it.
    if (!exec && line.rfind("Exec=", 0) == 0) {
      line = "Exec=" + DesktopExecArgument(program);
      exec = true;
    }
    entry += line + "\n";
  }
  return exec ? entry : std::string();
}

std::string UserEntryFolder(const char* xdg_data_home, const std::string& home) {
  // An empty or relative XDG_DATA_HOME is ignored.
  if (xdg_data_home != nullptr && xdg_data_home[0] == '/')
    return std::string(xdg_data_home) + "/applications";
  return home + "/.local/share/applications";
}

DesktopEntryWrite WriteDesktopEntry(const std::string& folder, const std::string& entry, bool replace) {
  using Outcome = DesktopEntryWrite::Outcome;
  DesktopEntryWrite result;
  // The path is set before any check so every outcome reports it.
  result.path = folder + "/" + kDesktopEntryId + ".desktop";
  if (entry.empty()) {
    result.outcome = Outcome::NoEntry;
    return result;
  }
  if (const int error = MakeFolders(folder); error != 0) {
    result.failure = {FileWriteResult::Step::Create, error};
    return result;
  }
  // A file that cannot be opened, missing or unreadable, is treated as absent and written over.
  if (std::ifstream existing{result.path, std::ios::binary}) {
    const std::string there{std::istreambuf_iterator<char>(existing), std::istreambuf_iterator<char>()};
    if (there == entry) {
      result.outcome = Outcome::AlreadyThere;
      return result;
    }
    if (!replace) {
      result.outcome = Outcome::Different;
      return result;
    }
  }
  result.failure = WriteFileInOneStep(result.path, entry, 0644);
  result.outcome = result.failure ? Outcome::Written : Outcome::Failed;
  return result;
}

}  // namespace lq
