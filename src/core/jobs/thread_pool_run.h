#pragma once
// Runs one body on several threads at once (the caller's among them) and returns when all have
// ended. An exception thrown on any thread does not end the process: the first one is thrown
// again on the caller's thread once every thread has ended, so the job that called it reports it.
#include <functional>

namespace lq {

void RunOnThreads(unsigned threads, const std::function<void()>& body);

}  // namespace lq
