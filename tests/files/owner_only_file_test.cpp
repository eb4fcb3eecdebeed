// Writing a whole file owner-only: beside the old one and then in its place, the old one left
// as it was when the write fails, and the failure said with its reason.
#include "core/files/owner_only_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../settings/temp_folder.h"

namespace lq {
namespace {

namespace fs = std::filesystem;
using Step = FileWriteResult::Step;

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777u;
}

// The names in the folder, hidden ones too.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteOwnerOnlyFile, ReplacesWhateverStoodThereOwnerOnly) {
  test::TempFolder folder;
  const std::string page = folder.File("倍投器.html");
  const std::string other = folder.File("other");
  const mode_t mask = ::umask(0);
  // Nothing there yet, then an old file open to all, then a link (replaced, never followed).
  EXPECT_TRUE(WriteOwnerOnlyFile(page, "first").Ok());
  EXPECT_EQ(test::ReadBytes(page), "first");
  EXPECT_EQ(ModeOf(page), 0600u);
  ASSERT_EQ(::chmod(page.c_str(), 0666), 0);
  EXPECT_TRUE(WriteOwnerOnlyFile(page, std::string("second\0bytes", 12)).Ok());
  EXPECT_EQ(test::ReadBytes(page), std::string("second\0bytes", 12));
  EXPECT_EQ(ModeOf(page), 0600u);
  test::WriteBytes(other, "not to be touched");
  ASSERT_TRUE(fs::remove(page));
  fs::create_symlink(other, page);
  EXPECT_TRUE(WriteOwnerOnlyFile(page, "third").Ok());
  ::umask(mask);
  EXPECT_FALSE(fs::is_symlink(page));
  EXPECT_EQ(test::ReadBytes(page), "third");
  EXPECT_EQ(test::ReadBytes(other), "not to be touched");
  EXPECT_TRUE(WriteOwnerOnlyFile(page, "").Ok());
  EXPECT_EQ(test::ReadBytes(page), "");
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"other", "倍投器.html"}));
}

// A write that stops halfway (here at the file size limit) leaves the old file whole and no
// part-written file beside it.
TEST(WriteOwnerOnlyFile, AFailedWriteLeavesTheOldFileIntact) {
  test::TempFolder folder;
  const std::string path = folder.File("page.html");
  test::WriteBytes(path, "the old page");
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
  rlimit small = before;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const FileWriteResult result = WriteOwnerOnlyFile(path, std::string(10000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(result.Ok());
  EXPECT_EQ(result.failed, Step::Write);
  EXPECT_EQ(result.error, EFBIG);
  EXPECT_EQ(result.Reason(), "写入文件失败：文件过大");
  EXPECT_EQ(test::ReadBytes(path), "the old page");
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"page.html"});
}

// Where the file cannot go, the reason says why: no such folder, a folder in the file's place,
// a folder the user may not write into.
TEST(WriteOwnerOnlyFile, SaysWhyAWriteFailed) {
  test::TempFolder folder;
  FileWriteResult result = WriteOwnerOnlyFile(folder.File("missing/page.html"), "x");
  EXPECT_EQ(result.failed, Step::Create);
  EXPECT_EQ(result.error, ENOENT);
  EXPECT_EQ(result.Reason(), "无法在文件夹中创建文件：文件夹不存在");

  const std::string taken = folder.File("page.html");
  ASSERT_TRUE(fs::create_directory(taken));
  result = WriteOwnerOnlyFile(taken, "x");
  EXPECT_EQ(result.failed, Step::Replace);
  EXPECT_EQ(result.Reason(), "无法替换原有文件：同名的文件夹已存在");
  EXPECT_TRUE(fs::is_directory(taken));
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"page.html"});

  EXPECT_TRUE(FileWriteResult{}.Reason().empty());
  EXPECT_TRUE(static_cast<bool>(FileWriteResult{}));
  EXPECT_FALSE(static_cast<bool>(result));
  EXPECT_NE(FileWriteResult({Step::Flush, EBADMSG}).Reason().find("(74)"), std::string::npos);
}

TEST(WriteOwnerOnlyFile, SaysWhenTheFolderIsReadOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  test::TempFolder folder;
  const std::string path = folder.File("page.html");
  test::WriteBytes(path, "the old page");
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0500), 0);
  const FileWriteResult result = WriteOwnerOnlyFile(path, "new");
  ::chmod(folder.Path().c_str(), 0700);
  EXPECT_EQ(result.failed, Step::Create);
  EXPECT_EQ(result.error, EACCES);
  EXPECT_EQ(result.Reason(), "无法在文件夹中创建文件：没有写入权限");
  EXPECT_EQ(test::ReadBytes(path), "the old page");
}

}  // namespace
}  // namespace lq
