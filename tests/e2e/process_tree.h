#pragma once
// A process and every process below it, read from /proc: for the tests and benchmarks that watch
// or count the processes the real program started (the bet calculator, the browser engine's).
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace lq::e2e {

// The parent of every running process (zombies left out).
inline std::map<long, long> Parents() {
  std::map<long, long> parents;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    long parent = 0;
    rest >> state >> parent;
    if (state != 'Z') parents[std::stol(name)] = parent;
  }
  return parents;
}

// `pid` and every running process below it.
inline std::set<long> Tree(long pid) {
  const std::map<long, long> parents = Parents();
  std::set<long> tree;
  if (parents.count(pid) == 0) return tree;
  tree.insert(pid);
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& [child, parent] : parents)
      if (tree.count(parent) != 0 && tree.insert(child).second) grown = true;
  }
  return tree;
}

inline bool AnyRunning(const std::set<long>& pids) {
  const std::map<long, long> parents = Parents();
  for (const long pid : pids)
    if (parents.count(pid) != 0) return true;
  return false;
}

// VmRSS summed over `pid` and every process below it, in MB.
inline double TreeRssMb(long pid) {
  long long kb = 0;
  for (const long member : Tree(pid)) {
    std::ifstream in("/proc/" + std::to_string(member) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string key;
      long long value = 0;
      if (fields >> key >> value && key == "VmRSS:") kb += value;
    }
  }
  return static_cast<double>(kb) / 1024.0;
}

// Whether process `pid` has a library whose name holds `name` mapped.
inline bool MapsLibrary(long pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(in, line))
    if (line.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace lq::e2e
