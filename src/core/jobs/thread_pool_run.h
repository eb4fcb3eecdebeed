#pragma once
// Runs one body on several threads at once (the caller's among them) and returns when all have
// ended. An exception thrown on any thread does not end the process: the first one is thrown
// again on the caller's thread once every thread has ended, so the job that called it reports it.
// A thread that cannot start is reported under `name`, and the threads there (the caller's at
// least) do the work: the body shares its work out among whichever threads run it.
#include <functional>
#include <string_view>

namespace lq {

void RunOnThreads(std::string_view name, unsigned threads, const std::function<void()>& body);

}  // namespace lq
