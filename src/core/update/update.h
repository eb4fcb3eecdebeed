#pragma once
// The program's own update: the version offer, the progress texts of the download window,
// the authenticity check of a downloaded release and the script that installs it.
#include <string>
#include <string_view>

namespace lq {

inline constexpr std::string_view kOfferedVersionText = "2018.04";
inline constexpr std::string_view kVersionTextPath = "/cq/gx.txt";
inline constexpr std::string_view kDownloadPath = "/down/蓝晴雨重庆时时彩计划软件.exe";
inline constexpr std::string_view kDownloadTempFile = "KRVTMD5.exe.tmp";
inline constexpr std::string_view kUpdateScriptFile = "5update.sh";

// An update is offered only for exactly this text, byte for byte.
inline bool IsUpdateOffered(std::string_view version_text) { return version_text == kOfferedVersionText; }

// The address of the version text; empty when no web server is set (no check at all).
std::string VersionTextUrl(const std::string& web_server);
// The address of the new program file; empty when no download server is set.
std::string DownloadUrl(const std::string& download_server);

struct DownloadProgress {
  int bar = 0;         // 进度条1
  std::string label1;  // 标签1
  std::string label2;  // 标签2
};
// The texts of one tick of the download window's timer. `counter` is the tick count after
// this tick (1 on the first tick).
DownloadProgress FormatDownloadProgress(double done, double total, long long counter);

// Whether `signature` (64 bytes) is a valid Ed25519 detached signature of the file's bytes
// under `public_key_hex` (64 hex digits). Any read or format failure gives false.
bool VerifyReleaseFile(const std::string& file_path, const std::string& signature,
                       const std::string& public_key_hex);

// A release that passed verification, copied where only the owner can reach it: a folder of
// its own in the program's folder (0700), holding the verified bytes.
struct StagedRelease {
  std::string folder;      // <dir>/.lqupdate-XXXXXX
  std::string file;        // <folder>/KRVTMD5.exe.tmp
  std::string sha256_hex;  // of the verified bytes
};

enum class StageResult { kStaged, kNotAuthentic, kWriteFailed };

// Reads the downloaded file once (a regular file of this user's that nobody else may write),
// checks the signature over the bytes read, and writes exactly those bytes into a new private
// folder of `dir` as a file of mode `mode` (group and others never may write it). The download
// is removed whatever the outcome.
StageResult StageVerifiedRelease(const std::string& download_path, const std::string& signature,
                                 const std::string& public_key_hex, const std::string& dir, unsigned mode,
                                 StagedRelease* staged);
// Removes the staged folder and what it holds.
void DiscardStagedRelease(const StagedRelease& staged);

// The mode of the program's own file with the write bits of group and others taken away;
// 0700 when it cannot be read.
unsigned InstalledProgramMode(const std::string& program_path);

// Quotes a text for POSIX sh so that it stays one word whatever it holds.
std::string ShellQuote(std::string_view text);

// The install script: waits for the process `pid` to end, checks the staged file's SHA-256
// once more, moves it into the program's place (it keeps its own mode), starts it, and
// removes the staged folder and itself. A file whose hash differs is not installed. Runs in
// the program's folder; the staged paths are relative to it.
std::string UpdateScriptText(std::string_view exe_name, long long pid, std::string_view staged_folder,
                             std::string_view staged_file, std::string_view sha256_hex);

// Writes the script into `dir` (owner-only, 0700, created afresh) and starts it detached (its
// own session, no terminal). False when it could not be written or started.
bool WriteAndStartUpdateScript(const std::string& dir, const std::string& exe_name, long long pid,
                               const StagedRelease& staged);

}  // namespace lq
