#pragma once
// ChatHandleList: the messenger chat windows that the group send writes to, first found first.
#include <vector>

#include "platform/foreign_windows.h"

namespace lq {

using ChatHandleList = std::vector<platform::WindowHandle>;

}  // namespace lq
