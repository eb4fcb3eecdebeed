#pragma once
// Queues calls on the main thread's event loop (for the job runner's main-thread jobs).
#include <functional>

namespace lq::ui {

// Returns a poster that queues each call on the application's event loop (a hand-back to the
// application object). Calls queued after the application object is gone are dropped.
std::function<void(std::function<void()>)> MainThreadPoster();

}  // namespace lq::ui
