#include "platform/x11_client_identity.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/x11_support.h"

namespace lq::platform {

namespace {
std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The NUL-separated items of a /proc file (cmdline, environ).
std::vector<std::string> Items(const std::string& bytes) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    items.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return text;
}

// The last part of a path written with '/' or with '\' (a Windows program's argv[0]).
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Variable(const std::vector<std::string>& environment, const std::string& name) {
  for (const std::string& item : environment)
    if (item.compare(0, name.size() + 1, name + "=") == 0) return item.substr(name.size() + 1);
  return {};
}

// A prefix as one path names it: resolved when it exists, without trailing slashes.
std::string Resolved(std::string path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Field 22 of /proc/PID/stat, the start time; 0 when it cannot be read. The second field, the
// command in parentheses, may itself hold spaces and parentheses: the fields after it are
// counted from its last ')'.
unsigned long long StartTime(const std::string& stat) {
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int number = 3; number <= 22; ++number)
    if (!(fields >> field)) return 0;
  char* end = nullptr;
  const unsigned long long start = std::strtoull(field.c_str(), &end, 10);
  return end != nullptr && *end == '\0' ? start : 0;
}
}  // namespace

pid_t ClientProcess(Display* display, unsigned long xid) {
  int event_base = 0;
  int error_base = 0;
  if (display == nullptr || xid == 0 || !XResQueryExtension(display, &event_base, &error_base)) return 0;
  XResClientIdSpec asked{xid, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* values = nullptr;
  X11ErrorTrap trap(display);
  const Status status = XResQueryClientIds(display, 1, &asked, &count, &values);
  pid_t pid = 0;
  if (!trap.Failed() && status == Success)
    for (long i = 0; i < count && pid <= 0; ++i) pid = XResGetClientPid(&values[i]);
  if (values != nullptr) XResClientIdsDestroy(count, values);
  return pid > 0 ? pid : 0;
}

ProcessFacts ReadProcessFacts(pid_t pid, const std::string& proc) {
  ProcessFacts facts;
  if (pid <= 0) return facts;
  const std::string folder = proc + "/" + std::to_string(pid);
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return facts;
  facts.pid = pid;
  facts.uid = info.st_uid;
  facts.start_time = StartTime(ReadWhole(folder + "/stat"));
  const std::vector<std::string> command = Items(ReadWhole(folder + "/cmdline"));
  char target[PATH_MAX];
  const ssize_t length = readlink((folder + "/exe").c_str(), target, sizeof target - 1);
  const std::string exe = length > 0 ? BaseName(std::string(target, static_cast<std::size_t>(length))) : "";
  const std::string program = command.empty() ? "" : Lower(BaseName(command.front()));
  // Wine's loader (wine, wine64, their preloaders) runs every Windows program, whose command
  // line begins with its Windows path.
  facts.wine = exe.rfind("wine", 0) == 0 ||
               (program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0);
  facts.wine_desktop = facts.wine && program == "explorer.exe";
  if (facts.wine) {
    const std::vector<std::string> environment = Items(ReadWhole(folder + "/environ"));
    std::string prefix = Variable(environment, "WINEPREFIX");
    if (prefix.empty()) {
      const std::string home = Variable(environment, "HOME");
      if (!home.empty()) prefix = home + "/.wine";
    }
    facts.wine_prefix = prefix.empty() ? "" : Resolved(prefix);
  }
  return facts;
}

bool FetchesForChat(const ProcessFacts& fetcher, const ProcessFacts& chat) {
  if (fetcher.pid == 0 || chat.pid == 0) return false;
  if (fetcher.pid == chat.pid) return true;
  return fetcher.wine_desktop && chat.wine && fetcher.uid == chat.uid && !chat.wine_prefix.empty() &&
         fetcher.wine_prefix == chat.wine_prefix;
}

}  // namespace lq::platform
