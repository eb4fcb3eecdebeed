/*
 * Turns a captured exception into one line on stderr. The exception is rethrown to read what()
 * when it derives from std::exception. A null pointer, or any other thrown type, is reported as
 * "unknown exception".
 */
#include "core/jobs/failure_report.h"

#include <cstdio>
#include <string>

namespace lq {

void ReportFailure(std::string_view what, std::string_view name, const std::exception_ptr& error) noexcept {
  std::string reason = "unknown exception";
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
  }
  // Building the line allocates and can throw. The fixed fallback text keeps the function
  // noexcept.
  try {
    const std::string line = std::string(what) + " \"" + std::string(name) + "\" failed: " + reason + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  } catch (...) {
    std::fputs("a job or task failed\n", stderr);
  }
}

}  // namespace lq
