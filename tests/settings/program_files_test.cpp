// Where the program keeps its files: a portable copy (the marker beside it) keeps them beside
// itself; an installed copy in its XDG folders (or the usual ones under the home folder when
// the variables are unset or not absolute), folders made 0700 whatever the umask.
#include "ui/common/program_files.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using lq::ui::FindProgramFiles;
using lq::ui::ProgramFiles;

namespace {

// Sets (or, with a null value, unsets) environment variables for one test, then restores them.
class Environment {
 public:
  // A null QByteArray unsets the variable and any other value, empty included, sets it. The old
  // value is saved with a separate set flag because qgetenv gives an empty array both for an unset
  // variable and for one set to empty.
  Environment(std::initializer_list<std::pair<const char*, QByteArray>> values) {
    for (const auto& [name, value] : values) {
      old_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }
  // Puts each recorded variable back as it was before the test, set to its old value or unset, so
  // one test's environment cannot reach the next test in the same process.
  ~Environment() {
    for (const Old& old : old_) {
      if (old.set)
        qputenv(old.name, old.value);
      else
        qunsetenv(old.name);
    }
  }

 private:
  struct Old {
    // Kept as the pointer the caller passed; the tests pass string literals, which outlive the
    // object.
    const char* name;
    QByteArray value;
    bool set;
  };
  QList<Old> old_;
};

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so a directory made 0700 compares equal to 0700u. A failed stat gives 0, which no expected
// mode matches.
unsigned ModeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

class ProgramFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void portableCopyKeepsEverythingBesideItself() {
    QTemporaryDir program;
    QFile marker(program.filePath(QString::fromLatin1(lq::ui::kPortableMarkerName)));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    // The variable is set only to show that the marker outweighs it: every folder below is still
    // the program folder.
    const Environment env({{"XDG_CONFIG_HOME", "/elsewhere/config"}});
    // The module path is passed but has no effect here: in portable mode module_folder is the
    // program folder as well.
    const ProgramFiles files = FindProgramFiles(program.path(), QStringLiteral("../lib/lqplan"));
    QVERIFY(files.portable);
    for (const QString& folder : {files.config_folder, files.data_folder, files.cache_folder,
                                  files.module_folder, files.open_file_folder})
      QCOMPARE(folder, program.path());
    QCOMPARE(files.SettingsFile(), program.filePath(QStringLiteral("lqycq.ini")));
    QCOMPARE(files.DatabaseFile(), program.filePath(QStringLiteral("lqycq.dll")));
    QCOMPARE(files.CalculatorPage(), program.filePath(QStringLiteral("倍投器.html")));
    QVERIFY(lq::ui::UpdatesInstallHere(files));
  }

  // A folder named like the marker is no marker.
  void installedCopyUsesTheXdgFolders() {
    QTemporaryDir root;
    // mkpath makes usr/bin and, inside it, a directory by that name; FindProgramFiles is then
    // pointed at usr/bin.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("usr/bin/lqplan.portable")));
    const QString home = root.filePath(QStringLiteral("home"));
    const Environment env({{"HOME", QFile::encodeName(home)},
                           {"XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("c")))},
                           {"XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("d")))},
                           {"XDG_CACHE_HOME", QFile::encodeName(root.filePath(QStringLiteral("k")))}});
    // The relative module path is resolved against the program folder and cleaned: root/usr/bin
    // plus ../lib/x86_64-linux-gnu/lqplan gives root/usr/lib/x86_64-linux-gnu/lqplan, as the
    // module_folder check below expects.
    const ProgramFiles files = FindProgramFiles(root.filePath(QStringLiteral("usr/bin")),
                                                QStringLiteral("../lib/x86_64-linux-gnu/lqplan"));
    QVERIFY(!files.portable);
    // Each kind of file goes to its own XDG folder (settings to config, database to data,
    // calculator page to cache), each under an lqplan subfolder.
    QCOMPARE(files.SettingsFile(), root.filePath(QStringLiteral("c/lqplan/lqycq.ini")));
    QCOMPARE(files.DatabaseFile(), root.filePath(QStringLiteral("d/lqplan/lqycq.dll")));
    QCOMPARE(files.CalculatorPage(), root.filePath(QStringLiteral("k/lqplan/倍投器.html")));
    QCOMPARE(files.module_folder, root.filePath(QStringLiteral("usr/lib/x86_64-linux-gnu/lqplan")));
    // An installed copy opens files from the home folder and not from the program folder.
    QCOMPARE(files.open_file_folder, home);
    QVERIFY(!lq::ui::UpdatesInstallHere(files));
  }

  // Unset or relative variables: the usual folders under the home folder.
  void missingOrRelativeVariablesGiveTheUsualFolders_data() {
    QTest::addColumn<QByteArray>("value");
    // The null array makes Environment unset the three variables; the other row sets them to a
    // path that is not absolute.
    QTest::newRow("unset") << QByteArray();
    QTest::newRow("relative") << QByteArray("relative/folder");
  }
  void missingOrRelativeVariablesGiveTheUsualFolders() {
    QFETCH(QByteArray, value);
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const Environment env({{"HOME", QFile::encodeName(home)},
                           {"XDG_CONFIG_HOME", value},
                           {"XDG_DATA_HOME", value},
                           {"XDG_CACHE_HOME", value}});
    const ProgramFiles files = FindProgramFiles(root.path(), QStringLiteral("../lib/lqplan"));
    // With HOME at root/home the expected folders are root/home/.config/lqplan,
    // root/home/.local/share/lqplan and root/home/.cache/lqplan.
    QCOMPARE(files.config_folder, home + QStringLiteral("/.config/lqplan"));
    QCOMPARE(files.data_folder, home + QStringLiteral("/.local/share/lqplan"));
    QCOMPARE(files.cache_folder, home + QStringLiteral("/.cache/lqplan"));
  }

  // Every folder made is 0700 whatever the umask; one already there keeps its mode; a path
  // through a file is refused.
  void foldersAreMadeOwnerOnly_data() {
    QTest::addColumn<int>("umask");
    QTest::newRow("022") << 022;
    QTest::newRow("000") << 0;
    // 0277 would strip even the owner's write and search bits from a plain mkdir, so a 0700 result
    // can only come from a mode set after creating the folder.
    QTest::newRow("277") << 0277;
  }
  void foldersAreMadeOwnerOnly() {
    QFETCH(int, umask);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("there")));
    // "there" exists beforehand with mode 0755, so the check below that it keeps 0755 shows
    // PrepareFolder leaves existing folders alone.
    QVERIFY(QFile::setPermissions(root.filePath(QStringLiteral("there")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // The umask is process-wide; it is restored right after the two calls and before any QVERIFY,
    // since a failing QVERIFY returns at once and would leave the changed umask for later tests.
    const mode_t before = ::umask(static_cast<mode_t>(umask));
    const bool made = lq::ui::PrepareFolder(root.filePath(QStringLiteral("there/.config/lqplan")));
    // The second call finds the whole path already there and must still report success.
    const bool again = lq::ui::PrepareFolder(root.filePath(QStringLiteral("there/.config/lqplan")));
    ::umask(before);
    QVERIFY(made);
    QVERIFY(again);
    QCOMPARE(ModeOf(root.filePath(QStringLiteral("there"))), 0755u);
    QCOMPARE(ModeOf(root.filePath(QStringLiteral("there/.config"))), 0700u);
    QCOMPARE(ModeOf(root.filePath(QStringLiteral("there/.config/lqplan"))), 0700u);

    QFile file(root.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Making a folder under a regular file fails, so the result must be false; an empty path is
    // refused as well.
    QVERIFY(!lq::ui::PrepareFolder(root.filePath(QStringLiteral("file/lqplan"))));
    QVERIFY(!lq::ui::PrepareFolder(QString()));
  }

  // The test program itself lies in the build folder, beside the marker.
  void theBuildFolderIsPortable() {
    QVERIFY(lq::ui::CurrentProgramFiles().portable);
    // The same folder is expected on every call, and the description text must name the settings
    // file inside it.
    QCOMPARE(lq::ui::CurrentProgramFiles().program_folder, QCoreApplication::applicationDirPath());
    QVERIFY(lq::ui::DescribeProgramFiles(lq::ui::CurrentProgramFiles())
                .contains(QCoreApplication::applicationDirPath() + QStringLiteral("/lqycq.ini")));
  }
};

// QTEST_MAIN creates the application object that QCoreApplication::applicationDirPath relies on.
QTEST_MAIN(ProgramFilesTest)
#include "program_files_test.moc"
