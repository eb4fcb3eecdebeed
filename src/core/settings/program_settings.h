#pragma once
// Program settings kept in "lqycq.ini" beside the program. The program layer reads the file
// once at start and hands the values to the core as this plain struct.
#include <string>
#include <vector>

namespace lq {

// [group_send]: which other programs' windows are chats. Lists are comma-separated in the file.
//
// The defaults are the chat programs people run on Linux desktops, by the WM_CLASS their
// packages give their windows (instance, class):
//   QQ 3.x (Electron)            "qq", "QQ"
//   WeChat 4.x (Qt)              "wechat", "wechat"
//   DingTalk (Qt + CEF)          "com.alibabainc.dingtalk", "com.alibabainc.dingtalk"
//   WeCom under (deepin-)Wine    "wxwork.exe", "Wine"  (the class is every Wine program's)
//   Feishu / Lark (Chromium)     "bytedance-feishu", "Bytedance-feishu"; some packages "feishu"
//   Telegram Desktop (Qt)        "telegram-desktop", "TelegramDesktop"
//   HexChat (GTK 2)              "hexchat", "Hexchat"
struct GroupSendSettings {
  // programs: the messengers, by WM_CLASS (instance or class part, compared without case).
  std::vector<std::string> programs = {
      "QQ",     "WeChat",          "com.alibabainc.dingtalk", "wxwork.exe", "bytedance-feishu",
      "feishu", "TelegramDesktop", "telegram-desktop",        "Hexchat"};
  // skip_titles: titles of those programs' own windows that are no chats (main, login, lists,
  // viewers, popups); each a pattern of the whole title, "*" any text and "?" one character but
  // neither a '/', which only a '/' in the pattern matches; case counts. An untitled window is
  // never a chat, whatever this list says.
  //   QQ: its main and login window "QQ", the picture viewer, chat-history windows.
  //   WeChat: the main window "微信", "预览", "图片和视频", and small popups titled "wechat".
  //   DingTalk "钉钉", Feishu "飞书" (Lark "Lark"), WeCom "企业微信": their main windows.
  //   Telegram Desktop: the main window "Telegram" ("Telegram (3)" with unread chats) and
  //   its media viewer.
  //   HexChat: server windows "nick @ network - HexChat" (or "nick @ network /  - HexChat");
  //   its channel and private chats are "nick @ network / #channel - HexChat".
  std::vector<std::string> skip_titles = {"QQ",
                                          "图片查看器",
                                          "*聊天记录*",
                                          "微信",
                                          "预览",
                                          "图片和视频",
                                          "wechat",
                                          "钉钉",
                                          "飞书",
                                          "Lark",
                                          "企业微信",
                                          "Telegram",
                                          "Telegram (*)",
                                          "Media viewer",
                                          "HexChat",
                                          "* @ * - HexChat",
                                          "* /  - HexChat",
                                          "Network List - HexChat"};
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
