#pragma once
// The draws the end-to-end tests give the chart-site simulator: draw i is period 180101 and i in
// three digits, with a five-digit number made from i.
#include <cstdio>
#include <string>

namespace lq::e2e {

inline std::string Period(int i) {
  char period[16];
  std::snprintf(period, sizeof period, "180101%03d", i);
  return period;
}

inline std::string Number(int i) {
  char number[8];
  std::snprintf(number, sizeof number, "%05d", (i * 7919 + 17) % 100000);
  return number;
}

// Draws 1 to `count`, oldest first, one "period number" line each, as the simulator takes them.
inline std::string SiteDraws(int count) {
  std::string draws;
  for (int i = 1; i <= count; ++i) draws += Period(i) + " " + Number(i) + "\n";
  return draws;
}

}  // namespace lq::e2e
