#pragma once
// The numbers native handles are made of, for a compositor whose own ids of its windows do not
// fit one (KWin's UUIDs, mutter's 64-bit ids): each id is given a number as it is first seen.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace lq::platform::native {

// The numbers of a compositor's windows, given as each is first seen, from 1 upwards: the same
// window keeps its number for the program's run, and no number is given twice.
class WindowNumbers {
 public:
  std::int64_t NumberOf(const std::string& id);
  // The compositor's id of the window numbered `number`; "" when no window has it.
  std::string IdOf(std::int64_t number) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::int64_t> numbers_;
  std::map<std::int64_t, std::string> ids_;
};

}  // namespace lq::platform::native
