#pragma once
// Program settings kept in "lqycq.ini" beside the program. The program layer reads the file
// once at start and hands the values to the core as this plain struct.
#include <string>
#include <vector>

namespace lq {

// [group_send]: which other programs' windows are chats. Lists are comma-separated in the file.
struct GroupSendSettings {
  // programs: the messengers, by WM_CLASS (instance or class part, compared without case).
  std::vector<std::string> programs = {"QQ", "WeChat", "TelegramDesktop", "telegram-desktop", "Hexchat"};
  // skip_titles: titles of those programs' own windows that are no chats (main, login, lists,
  // viewers); each a pattern of the whole title, "*" any text and "?" one character but neither
  // a '/', which only a '/' in the pattern matches; case counts. HexChat's server windows are
  // "nick @ network - HexChat" (or "nick @ network /  - HexChat"), its channel and private
  // chats "nick @ network / #channel - HexChat".
  std::vector<std::string> skip_titles = {
      "QQ", "Media viewer", "HexChat", "* @ * - HexChat", "* /  - HexChat", "Network List - HexChat"};
  // send_with_ctrl_return: the programs (as in `programs`) whose chats send a line on
  // Ctrl+Return; the others get Return.
  std::vector<std::string> send_with_ctrl_return;
};

struct ProgramSettings {
  std::string database_password = "mzk";  // [database] password
  std::string chart_page_host;            // [sources] chart_page_host: host[:port] of draw source 1
  std::string chart_data_host;            // [sources] chart_data_host: host[:port] of draw source 2
  std::string web_server;                 // [maker] web_server: version text and advert pages
  std::string download_server;            // [maker] download_server: the update download
  std::string site_url;                   // [maker] site_url: opened by "打开官网"
  // [tools] calculator: program started by "计算器"; when the key is empty, the loader puts here
  // the first of gnome-calculator, kcalc, galculator, xcalc found on PATH ("" when none is).
  std::string calculator;
  std::string update_public_key;  // [update] public_key: Ed25519 key (hex) that signs releases
  GroupSendSettings group_send;   // [group_send]
  std::string settings_file;      // where these were read from ("" when from nowhere)
};

}  // namespace lq
