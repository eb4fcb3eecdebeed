// The program's own desktop entry: its Exec line written so a desktop's parser gives back the
// program's path whole, the rest as the package installs it, and the file written beside the
// user's other entries without ever replacing a different one unasked.
#include "core/files/desktop_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../settings/temp_folder.h"

namespace lq {
namespace {

namespace fs = std::filesystem;
using Outcome = DesktopEntryWrite::Outcome;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string PackagedEntry() {
  return Read(std::string(LQ_SOURCE_DIR) + "/resources/desktop/" + kDesktopEntryId + ".desktop");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(DesktopExecArgument, QuotesAndEscapesAsAnEntrysParserReadsThemBack) {
  const struct {
    const char* path;
    const char* written;
  } cases[] = {
      {"/opt/lqplan/lqplan", "/opt/lqplan/lqplan"},
      {"/home/李/计划软件/lqplan", "/home/李/计划软件/lqplan"},
      {"/home/u/My Apps/lqplan", "\"/home/u/My Apps/lqplan\""},
      // Inside the quotes ", `, $ and \ take a backslash; the value's own escape doubles every
      // backslash again.
      {"/tmp/a\"b/lqplan", "\"/tmp/a\\\\\"b/lqplan\""},
      {"/tmp/$HOME/lqplan", "\"/tmp/\\\\$HOME/lqplan\""},
      {"/tmp/a`b/lqplan", "\"/tmp/a\\\\`b/lqplan\""},
      {"/tmp/a\\b/lqplan", "\"/tmp/a\\\\\\\\b/lqplan\""},
      {"/tmp/it's/lqplan", "\"/tmp/it's/lqplan\""},
      {"/tmp/a;b&c|d/lqplan", "\"/tmp/a;b&c|d/lqplan\""},
      // % opens a field code unless doubled, quoted or not.
      {"/tmp/100%/lqplan", "/tmp/100%%/lqplan"},
      {"/tmp/100% x/lqplan", "\"/tmp/100%% x/lqplan\""},
      // A line end cannot stand in a value: the value's escapes.
      {"/tmp/a\nb/lqplan", "\"/tmp/a\\nb/lqplan\""},
      {"/tmp/a\tb/lqplan", "\"/tmp/a\\tb/lqplan\""},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopExecArgument(c.path), c.written) << c.path;
}

TEST(OwnDesktopEntry, IsThePackagedEntryWithOnlyItsExecLineNamingTheProgram) {
  const std::string packaged = PackagedEntry();
  ASSERT_FALSE(packaged.empty());
  const std::string entry = OwnDesktopEntry(packaged, "/home/u/下载/lq plan/lqplan");
  const std::vector<std::string> before = Lines(packaged), after = Lines(entry);
  ASSERT_EQ(after.size(), before.size()) << entry;
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    ++changed;
    EXPECT_EQ(before[i], "Exec=lqplan");
    EXPECT_EQ(after[i], "Exec=\"/home/u/下载/lq plan/lqplan\"");
  }
  EXPECT_EQ(changed, 1);
  // What KWin and the menus read of it, as the package has it.
  for (const char* line : {"X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input", "Name=lqplan",
                           "Icon=io.github.lqplan.lqplan", "Categories=Office;Finance;", "Type=Application"})
    EXPECT_NE(entry.find(std::string("\n") + line + "\n"), std::string::npos) << line;
}

TEST(OwnDesktopEntry, NothingForAPathAnEntryCannotHoldOrAnEntryWithoutExec) {
  const std::string packaged = PackagedEntry();
  EXPECT_EQ(OwnDesktopEntry(packaged, "/tmp/\xff\xfe/lqplan"), "");      // not UTF-8
  EXPECT_EQ(OwnDesktopEntry(packaged, "/tmp/\xe8\xae/lqplan"), "");      // cut short
  EXPECT_EQ(OwnDesktopEntry(packaged, "/tmp/\xc0\xaf/lqplan"), "");      // an overlong '/'
  EXPECT_EQ(OwnDesktopEntry(packaged, "/tmp/\xed\xa0\x80/lqplan"), "");  // a surrogate
  EXPECT_EQ(OwnDesktopEntry("[Desktop Entry]\nName=lqplan\n", "/opt/lqplan"), "");
  EXPECT_NE(OwnDesktopEntry(packaged, "/tmp/\xf0\x9f\x98\x80/lqplan"), "");  // a four-byte character
}

TEST(UserEntryFolder, TheXdgDataHomeWhenAbsoluteElseTheHomesLocalShare) {
  EXPECT_EQ(UserEntryFolder("/data/u", "/home/u"), "/data/u/applications");
  EXPECT_EQ(UserEntryFolder(nullptr, "/home/u"), "/home/u/.local/share/applications");
  EXPECT_EQ(UserEntryFolder("", "/home/u"), "/home/u/.local/share/applications");
  EXPECT_EQ(UserEntryFolder("relative/data", "/home/u"), "/home/u/.local/share/applications");
}

TEST(WriteDesktopEntry, WritesReadableByAllLeavesTheSameAloneAndAnotherUntilAsked) {
  test::TempFolder home;
  const std::string folder = home.File("data/applications");  // neither folder there yet
  const mode_t umask_before = ::umask(077);
  DesktopEntryWrite first = WriteDesktopEntry(folder, "[Desktop Entry]\nExec=/a\n", false);
  ::umask(umask_before);
  EXPECT_EQ(first.outcome, Outcome::Written) << first.failure.Reason();
  EXPECT_EQ(first.path, folder + "/io.github.lqplan.lqplan.desktop");
  EXPECT_EQ(Read(first.path), "[Desktop Entry]\nExec=/a\n");
  struct stat info {};
  ASSERT_EQ(::stat(first.path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777u, 0644u);
  // Nothing left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  EXPECT_EQ(WriteDesktopEntry(folder, "[Desktop Entry]\nExec=/a\n", false).outcome, Outcome::AlreadyThere);
  // The user's own file in its place stays until they say to replace it.
  std::ofstream(first.path, std::ios::trunc) << "[Desktop Entry]\nExec=/mine\n";
  EXPECT_EQ(WriteDesktopEntry(folder, "[Desktop Entry]\nExec=/a\n", false).outcome, Outcome::Different);
  EXPECT_EQ(Read(first.path), "[Desktop Entry]\nExec=/mine\n");
  EXPECT_EQ(WriteDesktopEntry(folder, "[Desktop Entry]\nExec=/a\n", true).outcome, Outcome::Written);
  EXPECT_EQ(Read(first.path), "[Desktop Entry]\nExec=/a\n");

  EXPECT_EQ(WriteDesktopEntry(folder, "", true).outcome, Outcome::NoEntry);
  EXPECT_EQ(Read(first.path), "[Desktop Entry]\nExec=/a\n");
}

TEST(WriteDesktopEntry, AFolderThatCannotBeMadeIsSaidWithItsReason) {
  test::TempFolder home;
  std::ofstream(home.File("data")) << "a file where the data folder would be";
  const DesktopEntryWrite done =
      WriteDesktopEntry(home.File("data/applications"), "[Desktop Entry]\n", false);
  EXPECT_EQ(done.outcome, Outcome::Failed);
  EXPECT_EQ(done.failure.Reason(), "无法在文件夹中创建文件：文件夹不存在");
  EXPECT_EQ(Read(home.File("data")), "a file where the data folder would be");
}

}  // namespace
}  // namespace lq
