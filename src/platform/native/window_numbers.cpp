#include "platform/native/window_numbers.h"

namespace lq::platform::native {

std::int64_t WindowNumbers::NumberOf(const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto [it, added] = numbers_.try_emplace(id, static_cast<std::int64_t>(numbers_.size()) + 1);
  if (added) ids_.emplace(it->second, id);
  return it->second;
}

std::string WindowNumbers::IdOf(std::int64_t number) const {
  std::lock_guard lock(mutex_);
  const auto it = ids_.find(number);
  return it == ids_.end() ? std::string() : it->second;
}

}  // namespace lq::platform::native
