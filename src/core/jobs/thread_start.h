#pragma once
// Where the program's own helper threads start. A start can fail (the system has no thread to
// give: EAGAIN); StartThread then throws std::system_error as std::thread does, and its caller
// reports it and has the work done by the threads it has or on its own thread, so a failed
// start never ends the process.
//
// Tests make starts fail on purpose through SetThreadStartFault, without exhausting the system.
#include <functional>
#include <thread>

namespace lq {

std::thread StartThread(std::function<void()> body);

// Asked before each start; a start for which it returns true fails with EAGAIN. An empty
// function (the default) lets every start go ahead. Returns the one it replaces.
std::function<bool()> SetThreadStartFault(std::function<bool()> fault);

}  // namespace lq
