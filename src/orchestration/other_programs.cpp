#include "orchestration/other_programs.h"

#include <strings.h>

#include <algorithm>

#include "orchestration/chat_discovery.h"

namespace lq {

namespace {
bool SameWithoutCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}
}  // namespace

std::vector<OtherProgram> OtherPrograms(const std::vector<platform::ClientWindow>& windows,
                                        const std::vector<std::string>& programs) {
  std::vector<OtherProgram> found;
  for (const platform::ClientWindow& window : windows) {
    if (window.title.empty() || !window.normal || IsProgramWindow(window, programs)) continue;
    const std::string& name = window.class_name.empty() ? window.instance : window.class_name;
    if (name.empty()) continue;
    // The instance too where it is a name of its own: a browser's app window (Chromium's
    // --app) has the browser's class and the app's host as its instance.
    const bool own_instance = !window.class_name.empty() && !SameWithoutCase(window.instance, name);
    for (const std::string* offered_name : {&name, own_instance ? &window.instance : nullptr}) {
      if (offered_name == nullptr || offered_name->empty()) continue;
      const std::string& offered = *offered_name;
      const bool known = std::any_of(found.begin(), found.end(), [&](const OtherProgram& other) {
        return SameWithoutCase(other.program, offered);
      });
      if (!known) found.push_back({offered, window.instance, window.title});
    }
  }
  return found;
}

std::vector<std::string> WithProgram(std::vector<std::string> programs, const std::string& name) {
  const bool listed = std::any_of(programs.begin(), programs.end(),
                                  [&](const std::string& program) { return SameWithoutCase(program, name); });
  if (!listed && !name.empty()) programs.push_back(name);
  return programs;
}

}  // namespace lq
