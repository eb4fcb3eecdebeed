#include "core/update/update.h"

#include <fcntl.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "core/text/number_text.h"
#include "core/update/download_facility.h"

extern char** environ;

namespace lq {

namespace {
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}
}  // namespace

std::string VersionTextUrl(const std::string& web_server) {
  const std::string base = TrimRight(Trim(web_server));
  if (base.empty()) return {};
  return base + std::string(kVersionTextPath);
}

std::string DownloadUrl(const std::string& download_server) {
  const std::string base = TrimRight(Trim(download_server));
  if (base.empty()) return {};
  return base + EncodeUrlPath(std::string(kDownloadPath));
}

DownloadProgress FormatDownloadProgress(double done, double total, long long counter) {
  DownloadProgress p;
  if (total != 0) {
    const double percent = RoundHalfAway(done / total * 100.0, 2);
    p.bar = static_cast<int>(TruncToInt64(percent));
  }
  p.label1 = "软件大小:" + FormatReal(RoundHalfAway(total / 1048576.0, 3)) + "MB/ 已下载：" +
             FormatReal(RoundHalfAway(done / 1048576.0, 3)) + "MB";
  p.label2 = "已耗时：" + IntToText(counter) + " / 秒";
  return p;
}

bool VerifyReleaseFile(const std::string& file_path, const std::string& signature,
                       const std::string& public_key_hex) {
  if (sodium_init() < 0) return false;
  if (signature.size() != crypto_sign_BYTES) return false;
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  size_t key_len = 0;
  if (sodium_hex2bin(key, sizeof key, public_key_hex.c_str(), public_key_hex.size(), nullptr, &key_len,
                     nullptr) != 0 ||
      key_len != sizeof key)
    return false;
  std::ifstream in(file_path, std::ios::binary);
  if (!in) return false;
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()), bytes.data(),
                                     bytes.size(), key) == 0;
}

std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out.push_back(c);
  }
  out += "'";
  return out;
}

std::string UpdateScriptText(std::string_view exe_name, long long pid) {
  const std::string name = ShellQuote(exe_name);
  const std::string tmp = ShellQuote(kDownloadTempFile);
  std::string s;
  s += "#!/bin/sh\n";
  s += "# Installs a downloaded release once the running program has ended.\n";
  s += "while kill -0 " + IntToText(pid) + " 2>/dev/null; do sleep 0.2; done\n";
  s += "chmod --reference=" + name + " -- " + tmp + " 2>/dev/null || chmod 755 -- " + tmp + "\n";
  s += "rm -f -- " + name + "\n";
  s += "mv -f -- " + tmp + " " + name + "\n";
  s += "setsid \"./\"" + name + " </dev/null >/dev/null 2>&1 &\n";
  s += "rm -f -- \"$0\"\n";
  s += "exit 0\n";
  return s;
}

bool WriteAndStartUpdateScript(const std::string& dir, const std::string& exe_name, long long pid) {
  const std::string path = dir + "/" + std::string(kUpdateScriptFile);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << UpdateScriptText(exe_name, pid);
    if (!out.flush()) return false;
  }
  ::chmod(path.c_str(), 0700);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  const std::string script = std::string(kUpdateScriptFile);
  std::string sh = "/bin/sh";
  char* argv[] = {sh.data(), const_cast<char*>(script.c_str()), nullptr};
  // The script works in the program's folder.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t child = 0;
  const bool ok = posix_spawn(&child, "/bin/sh", &actions, &attr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return ok;
}

}  // namespace lq
