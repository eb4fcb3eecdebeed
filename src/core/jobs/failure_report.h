#pragma once
// How a job, task or helper thread that throws or cannot start is told: one line on stderr with its name and
// the exception's text. The failure goes no further: the program keeps running.
#include <exception>
#include <string_view>

namespace lq {

// `what` is "job", "task" or "thread". Call it from inside a catch block or with a captured exception.
void ReportFailure(std::string_view what, std::string_view name, const std::exception_ptr& error) noexcept;

}  // namespace lq
