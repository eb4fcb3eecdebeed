#pragma once
// Program settings kept in "lqycq.ini" beside the program. The program layer reads the file
// once at start and hands the values to the core as this plain struct.
#include <string>

namespace lq {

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
  std::string settings_file;      // where these were read from ("" when from nowhere)
};

}  // namespace lq
