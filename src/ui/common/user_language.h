#pragma once
// Whether the user reads Chinese, from the locale variables (LC_ALL, then LC_MESSAGES, then
// LANG, as the C library decides the language of messages): what the program prints on a
// terminal follows it. The windows are Chinese whatever the locale.
namespace lq::ui {

bool UserReadsChinese();

}  // namespace lq::ui
