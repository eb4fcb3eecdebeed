/*
 * Builds the update URLs and the progress labels, and installs a downloaded release.
 * StageVerifiedRelease reads the download through one checked descriptor, deletes it and verifies
 * a detached Ed25519 signature with libsodium. It then copies the bytes into a new private folder
 * in the program's folder and records their SHA-256. WriteAndStartUpdateScript writes a shell
 * script there and starts it in its own session. The script waits for the given process to end,
 * checks the hash again, moves the staged file over the program, restarts it and removes the
 * folder and itself. DiscardStagedRelease undoes staging.
 */
#include "core/update/update.h"

#include <fcntl.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/files/owner_only_file.h"
#include "core/text/number_text.h"
#include "core/update/download_facility.h"

extern char** environ;

namespace lq {

namespace {
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}
// Strips spaces and tabs only; an all-blank text gives an empty string.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}
}  // namespace

std::string VersionTextUrl(const std::string& web_server) {
  const std::string base = TrimRight(Trim(web_server));
  // A blank server setting gives an empty URL rather than a bare path.
  if (base.empty()) return {};
  return base + std::string(kVersionTextPath);
}

std::string DownloadUrl(const std::string& download_server) {
  const std::string base = TrimRight(Trim(download_server));
  if (base.empty()) return {};
  // Only the fixed path is percent-encoded; the server part is used as given.
  return base + EncodeUrlPath(std::string(kDownloadPath));
}

DownloadProgress FormatDownloadProgress(double done, double total, long long counter) {
  DownloadProgress p;
  // A total of 0 leaves bar at its default, which avoids dividing by zero. With 1 of 3 MB done:
  // 33.333… rounds to 33.33, and the bar is 33.
  if (total != 0) {
    const double percent = RoundHalfAway(done / total * 100.0, 2);
    p.bar = static_cast<int>(TruncToInt64(percent));
  }
  // Sizes in MiB to three places: 10485760 bytes prints as "10" and 1572864 as "1.5".
  p.label1 = "软件大小:" + FormatReal(RoundHalfAway(total / 1048576.0, 3)) + "MB/ 已下载：" +
             FormatReal(RoundHalfAway(done / 1048576.0, 3)) + "MB";
  p.label2 = "已耗时：" + IntToText(counter) + " / 秒";
  return p;
}

namespace {

// Fails on text that is not hex, and through the length check on text that decodes to fewer than
// the key's bytes.
bool ParsePublicKey(const std::string& public_key_hex, unsigned char (&key)[crypto_sign_PUBLICKEYBYTES]) {
  size_t key_len = 0;
  return sodium_hex2bin(key, sizeof key, public_key_hex.c_str(), public_key_hex.size(), nullptr, &key_len,
                        nullptr) == 0 &&
         key_len == sizeof key;
}

bool SignatureMatches(const std::string& bytes, const std::string& signature,
                      const std::string& public_key_hex) {
  // sodium_init returns 1 when libsodium is already set up, so only a negative result is a
  // failure.
  if (sodium_init() < 0) return false;
  // The signature is raw bytes, not hex.
  if (signature.size() != crypto_sign_BYTES) return false;
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  if (!ParsePublicKey(public_key_hex, key)) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                     key) == 0;
}

// The whole file through one descriptor; false unless it is a regular file of this user's
// that no one else may write.
bool ReadOwnFile(const std::string& path, std::string* bytes) {
  // O_NOFOLLOW refuses a symbolic link. The checks below use fstat on this same descriptor, so the
  // file checked is the file read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            (info.st_mode & 022) == 0;
  bytes->clear();
  char buffer[1 << 16];
  while (ok) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // An interrupted read is retried; 0 means the end of the file.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    bytes->append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return ok;
}

// sodium_bin2hex writes lowercase, which is the form sha256sum prints and the script compares.
std::string Sha256Hex(const std::string& bytes) {
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char hex[2 * crypto_hash_sha256_BYTES + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return hex;
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Reads the whole file into memory without the ownership checks of ReadOwnFile; an open or read
// error gives false.
bool VerifyReleaseFile(const std::string& file_path, const std::string& signature,
                       const std::string& public_key_hex) {
  std::ifstream in(file_path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  return SignatureMatches(bytes, signature, public_key_hex);
}

StageResult StageVerifiedRelease(const std::string& download_path, const std::string& signature,
                                 const std::string& public_key_hex, const std::string& dir, unsigned mode,
                                 StagedRelease* staged) {
  std::string bytes;
  const bool read = ReadOwnFile(download_path, &bytes);
  ::unlink(download_path.c_str());
  if (!read || !SignatureMatches(bytes, signature, public_key_hex)) return StageResult::kNotAuthentic;

  // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder.
  std::string folder = dir + "/.lqupdate-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) return StageResult::kWriteFailed;
  StagedRelease result{folder, folder + "/" + std::string(kDownloadTempFile), Sha256Hex(bytes)};
  bool ok = ::chmod(folder.c_str(), 0700) == 0;
  const int fd = ok ? CreateNewOwnerOnlyFile(result.file) : -1;
  ok = fd >= 0;
  if (ok) {
    // The mask keeps the installed program's bits but never group or other write. Example: mode
    // 0775 gives 0755.
    ok = WriteAllBytes(fd, bytes.data(), bytes.size()) && ::fchmod(fd, mode & 0755) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
  }
  // DiscardStagedRelease removes whatever part of the file and folder exists.
  if (!ok) {
    DiscardStagedRelease(result);
    return StageResult::kWriteFailed;
  }
  *staged = std::move(result);
  return StageResult::kStaged;
}

void DiscardStagedRelease(const StagedRelease& staged) {
  // The file goes first, because rmdir only removes an empty folder.
  if (!staged.file.empty()) ::unlink(staged.file.c_str());
  if (!staged.folder.empty()) ::rmdir(staged.folder.c_str());
}

unsigned InstalledProgramMode(const std::string& program_path) {
  struct stat info {};
  // Falls back to 0700 when the program cannot be examined.
  if (::stat(program_path.c_str(), &info) != 0) return 0700;
  return static_cast<unsigned>(info.st_mode) & 0755;
}

// Wraps the text in single quotes and turns each ' into '\'', so "it's" becomes 'it'\''s'.
std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out.push_back(c);
  }
  out += "'";
  return out;
}

std::string UpdateScriptText(std::string_view exe_name, long long pid, std::string_view staged_folder,
                             std::string_view staged_file, std::string_view sha256_hex) {
  const std::string name = ShellQuote(exe_name);
  const std::string folder = ShellQuote(staged_folder);
  const std::string file = ShellQuote(staged_file);
  std::string s;
  s += "#!/bin/sh\n";
  s += "# Installs a verified release once the running program has ended.\n";
  // Polls every 0.1 s until the process is gone.
  s += "while kill -0 " + IntToText(pid) + " 2>/dev/null; do sleep 0.1; done\n";
  // "${sum%% *}" keeps the first field of sha256sum's output, the hash, and the program is
  // replaced only when it matches the one recorded at staging.
  s += "sum=$(sha256sum -b -- " + file + " 2>/dev/null)\n";
  s += "if [ \"${sum%% *}\" = " + ShellQuote(sha256_hex) + " ] && mv -f -- " + file + " " + name + "; then\n";
  // The "./" prefix runs the named file in the current folder instead of searching PATH.
  s += "  setsid \"./\"" + name + " </dev/null >/dev/null 2>&1 &\n";
  s += "fi\n";
  // Runs whatever the outcome, then the script deletes itself through $0.
  s += "rm -rf -- " + folder + "\n";
  s += "rm -f -- \"$0\"\n";
  s += "exit 0\n";
  return s;
}

bool WriteAndStartUpdateScript(const std::string& dir, const std::string& exe_name, long long pid,
                               const StagedRelease& staged) {
  const std::string path = dir + "/" + std::string(kUpdateScriptFile);
  const std::string text =
      UpdateScriptText(exe_name, pid, BaseName(staged.folder),
                       BaseName(staged.folder) + "/" + BaseName(staged.file), staged.sha256_hex);
  const int fd = CreateOwnerOnlyFile(path);
  if (fd < 0) return false;
  bool written = WriteAllBytes(fd, text.data(), text.size()) && ::fchmod(fd, 0700) == 0 && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written) {
    ::unlink(path.c_str());
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input and output go to /dev/null, so the script holds none of the program's terminal
  // or pipes.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The script works in the program's folder.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A new session detaches the script from the program's terminal and process group, so it can
  // outlive the program.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  const std::string script = std::string(kUpdateScriptFile);
  std::string sh = "/bin/sh";
  char* argv[] = {sh.data(), const_cast<char*>(script.c_str()), nullptr};
  pid_t child = 0;
  const bool started = posix_spawn(&child, "/bin/sh", &actions, &attr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The child is not waited for. If spawning fails, only the script is removed, and the staged
  // release is left as it is.
  if (!started) ::unlink(path.c_str());
  return started;
}

}  // namespace lq
