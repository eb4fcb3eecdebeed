#include "ui/main_window/countdown.h"

#include <cstdio>

#include "core/text/number_text.h"

namespace lq::ui {

CountdownTexts ComputeCountdown(std::string_view row0_period, int hour, int minute, int second) {
  CountdownTexts texts;
  const std::int64_t period = ParseLeadingInt(row0_period);
  // Saturating: a huge period text must not wrap round.
  const std::int64_t next = period == INT64_MAX ? period : period + 1;
  texts.label = "第" + IntToText(next) + "期 剩余 ";

  // Draws every ten minutes from 11:00 to 21:59, every five minutes otherwise.
  const int d = minute % 10;
  int minutes_left = 0;
  if (hour > 10 && hour < 22)
    minutes_left = 9 - d;
  else
    minutes_left = d < 5 ? 4 - d : 9 - d;
  const int seconds_left = 59 - second;

  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes_left, seconds_left);
  texts.time_left = buffer;
  return texts;
}

}  // namespace lq::ui
