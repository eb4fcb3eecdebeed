// lqycq.ini from outside (the user's editor, a copy from elsewhere): the bytes are the whole
// file, read as the program reads it at start; the addresses it names are then made as the
// draw sources and the update check make them and split as a request splits them. Nothing may
// crash or read outside a buffer, and every text read is valid UTF-8.
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/draws/draw_source_parsing.h"
#include "core/text/gbk.h"
#include "core/update/update.h"
#include "core/web/http_protocol.h"
#include "ui/common/program_settings_loader.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string made = "/dev/shm/lq_ini_fuzz_" + std::to_string(::getpid());
    std::filesystem::create_directories(made);
    return made;
  }();
  return folder;
}

void Split(const std::string& url) {
  lq::http_protocol::UrlParts parts;
  lq::http_protocol::CrackUrl(url, &parts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string path = Folder() + "/lqycq.ini";
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  const lq::ProgramSettings settings = lq::ui::LoadProgramSettings(QString::fromStdString(Folder()));
  for (const std::string* text :
       {&settings.database_password, &settings.chart_page_host, &settings.chart_data_host,
        &settings.web_server, &settings.download_server, &settings.site_url, &settings.update_public_key}) {
    if (!lq::IsValidUtf8(*text)) __builtin_trap();
  }
  for (const auto* list : {&settings.group_send.programs, &settings.group_send.skip_titles,
                           &settings.group_send.send_with_ctrl_return}) {
    for (const std::string& item : *list)
      if (!lq::IsValidUtf8(item) || item.empty()) __builtin_trap();
  }
  Split("http://" + settings.chart_page_host + std::string(lq::kChartPagePath));
  Split("http://" + settings.chart_data_host + std::string(lq::kChartDataPath));
  Split(lq::VersionTextUrl(settings.web_server));
  Split(lq::DownloadUrl(settings.download_server));
  return 0;
}
