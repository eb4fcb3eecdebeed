#pragma once

#include <cstdio>
#include <string>

namespace lq::e2e {

// What a shell command writes to its standard output, whole (empty when it cannot start).
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  ::pclose(pipe);
  return out;
}

}  // namespace lq::e2e
