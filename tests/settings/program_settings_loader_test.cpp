// Reading "lqycq.ini": created with defaults and mode 0600 when missing, read as it stands
// otherwise (never rewritten), malformed files tolerated, the calculator found on PATH.
#include "ui/common/program_settings_loader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "ui/common/program_settings_writer.h"
#include "ui/common/start_notes.h"

using lq::ProgramSettings;
using lq::ui::LoadProgramSettings;

namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A PATH holding only stand-in programs with these names.
class FakePath {
 public:
  explicit FakePath(const QStringList& programs) : old_(qgetenv("PATH")) {
    for (const QString& name : programs) {
      const QString path = dir_.filePath(name);
      WriteAll(path, "#!/bin/sh\n");
      QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(dir_.path()));
  }
  ~FakePath() { qputenv("PATH", old_); }
  QString File(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
  QByteArray old_;
};

}  // namespace

class ProgramSettingsLoaderTest : public QObject {
  Q_OBJECT

 private slots:
  void MissingFileIsCreatedWithDefaults() {
    FakePath path_programs({});
    QTemporaryDir folder;
    const ProgramSettings settings = LoadProgramSettings(folder.path());
    const QString ini = folder.filePath(QStringLiteral("lqycq.ini"));
    QVERIFY(QFile::exists(ini));
    QCOMPARE(QString::fromStdString(settings.settings_file), ini);  // named where the program tells of it
    struct stat info {};
    QCOMPARE(stat(QFile::encodeName(ini).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
    // 0600 whatever the umask.
    for (const mode_t mask : {mode_t{0}, mode_t{0277}}) {
      QTemporaryDir other;
      const mode_t before = umask(mask);
      LoadProgramSettings(other.path());
      umask(before);
      QCOMPARE(stat(QFile::encodeName(other.filePath(QStringLiteral("lqycq.ini"))).constData(), &info), 0);
      QCOMPARE(info.st_mode & 0777, 0600u);
    }
    const ProgramSettings defaults;
    QCOMPARE(settings.database_password, std::string("mzk"));
    QCOMPARE(settings.chart_page_host, defaults.chart_page_host);
    QCOMPARE(settings.chart_data_host, std::string());
    QCOMPARE(settings.web_server, std::string());
    QCOMPARE(settings.download_server, std::string());
    QCOMPARE(settings.site_url, std::string());
    QCOMPARE(settings.calculator, std::string());
    QCOMPARE(settings.update_public_key, std::string());
    const QByteArray text = ReadAll(ini);
    for (const char* key : {"[database]", "password=mzk", "[sources]", "chart_page_host=", "chart_data_host=",
                            "[maker]", "web_server=", "download_server=", "site_url=", "[tools]",
                            "calculator=", "[update]", "public_key="}) {
      QVERIFY2(text.contains(key), key);
    }
    // Read again: same values, same file.
    const ProgramSettings again = LoadProgramSettings(folder.path());
    QCOMPARE(again.database_password, std::string("mzk"));
    QCOMPARE(ReadAll(ini), text);
  }

  void ExistingFileIsReadAsItStands_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("web_server");
    QTest::addColumn<QString>("site_url");
    QTest::addColumn<QString>("public_key");
    QTest::newRow("all keys")
        << QByteArray(
               "[database]\npassword=secret\n[sources]\nchart_page_host=127.0.0.1:8080\n"
               "chart_data_host=127.0.0.1:8081\n[maker]\nweb_server=http://127.0.0.1:9000\n"
               "download_server=http://127.0.0.1:9001\nsite_url=http://example.test/\n"
               "[tools]\ncalculator=/usr/bin/bc\n[update]\npublic_key=ab12\n")
        << "secret"
        << "http://127.0.0.1:9000"
        << "http://example.test/"
        << "ab12";
    QTest::newRow("missing keys take defaults") << QByteArray("[maker]\nweb_server=http://h:1\n") << "mzk"
                                                << "http://h:1"
                                                << ""
                                                << "";
    QTest::newRow("empty file") << QByteArray() << "mzk"
                                << ""
                                << ""
                                << "";
    QTest::newRow("commas and non-ASCII")
        << QByteArray(
               "[database]\npassword=a,b,c\n[maker]\nsite_url=http://h/\xe5\xae\x98\xe7\xbd\x91?x=1,2\n")
        << "a,b,c"
        << ""
        << "http://h/官网?x=1,2"
        << "";
    QTest::newRow("malformed") << QByteArray(
                                      "[database\npassword=\x01\xff\xfe\n=\n[[[\n]]\nweb_server\n[maker]\n"
                                      "web_server=http://ok:2\n\x00\x00garbage")
                               << QString() << "http://ok:2"
                               << ""
                               << "";
    // The whole literal, its NUL bytes too (but not its terminating NUL).
    static const char kBinaryJunk[] =
        "\x7f"
        "ELF\x02\x01\x01\x00\x00\x00[\n\n=\x90\x90";
    QTest::newRow("binary junk") << QByteArray(kBinaryJunk, sizeof kBinaryJunk - 1) << "mzk"
                                 << ""
                                 << ""
                                 << "";
  }

  void ExistingFileIsReadAsItStands() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, password);
    QFETCH(QString, web_server);
    QFETCH(QString, site_url);
    QFETCH(QString, public_key);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lqycq.ini"));
    WriteAll(path, ini);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const ProgramSettings settings = LoadProgramSettings(folder.path());
    if (!password.isNull()) QCOMPARE(QString::fromStdString(settings.database_password), password);
    QCOMPARE(QString::fromStdString(settings.web_server), web_server);
    QCOMPARE(QString::fromStdString(settings.site_url), site_url);
    QCOMPARE(QString::fromStdString(settings.update_public_key), public_key);
    QCOMPARE(ReadAll(path), ini);  // the user's file is not rewritten
    QCOMPARE(QFile::permissions(path) & QFile::ReadOther, QFile::ReadOther);
  }

  void CalculatorIsTheFirstFoundOnPathWhenEmpty() {
    QTemporaryDir folder;
    {
      FakePath programs({QStringLiteral("xcalc"), QStringLiteral("galculator")});
      QCOMPARE(QString::fromStdString(LoadProgramSettings(folder.path()).calculator),
               programs.File(QStringLiteral("galculator")));
    }
    {
      FakePath programs(
          {QStringLiteral("xcalc"), QStringLiteral("kcalc"), QStringLiteral("gnome-calculator")});
      QCOMPARE(QString::fromStdString(LoadProgramSettings(folder.path()).calculator),
               programs.File(QStringLiteral("gnome-calculator")));
      // A calculator named in the file wins.
      WriteAll(folder.filePath(QStringLiteral("lqycq.ini")), "[tools]\ncalculator=qalculate-gtk\n");
      QCOMPARE(LoadProgramSettings(folder.path()).calculator, std::string("qalculate-gtk"));
    }
  }

  // [group_send]: the file written at first start holds the defaults; lists are read item by
  // item without the blanks around them (inner blanks stay); a key left empty is an empty list,
  // a missing one its default.
  void GroupSendListsAreReadItemByItem() {
    using List = std::vector<std::string>;
    const lq::GroupSendSettings defaults;
    QTemporaryDir fresh;
    const lq::GroupSendSettings first = LoadProgramSettings(fresh.path()).group_send;
    QCOMPARE(first.programs, defaults.programs);
    QCOMPARE(first.skip_titles, defaults.skip_titles);
    QCOMPARE(first.send_with_ctrl_return, List());
    QVERIFY(std::find(first.skip_titles.begin(), first.skip_titles.end(), "* /  - HexChat") !=
            first.skip_titles.end());

    QTemporaryDir folder;
    WriteAll(folder.filePath(QStringLiteral("lqycq.ini")),
             "[group_send]\nprograms = QQ ,  my-chat,,Hexchat \nskip_titles=\n"
             "send_with_ctrl_return=QQ\n");
    const lq::GroupSendSettings read = LoadProgramSettings(folder.path()).group_send;
    QCOMPARE(read.programs, (List{"QQ", "my-chat", "Hexchat"}));
    QCOMPARE(read.skip_titles, List());
    QCOMPARE(read.send_with_ctrl_return, List{"QQ"});

    WriteAll(folder.filePath(QStringLiteral("lqycq.ini")), "[group_send]\nprograms=Hexchat\n");
    const lq::GroupSendSettings partial = LoadProgramSettings(folder.path()).group_send;
    QCOMPARE(partial.programs, List{"Hexchat"});
    QCOMPARE(partial.skip_titles, defaults.skip_titles);
  }

  // A program added from the group-send window: one line of the file changes, the user's other
  // lines and comments stay, and the loader reads the program back; where the file has no key
  // (or no section, or no file) the default list gets it; a name listed in any case changes
  // nothing; a name the list cannot hold, or a file that cannot be written, is refused.
  void AddedProgramIsWrittenIntoTheFile() {
    using List = std::vector<std::string>;
    using lq::ui::AddGroupSendProgram;
    const List defaults = lq::GroupSendSettings{}.programs;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lqycq.ini"));
    std::string error;

    const QByteArray mine =
        "; my settings\n[tools]\ncalculator=xcalc\n\n[group_send]\n# which programs\nprograms = QQ, Hexchat\n"
        "skip_titles=QQ\n";
    WriteAll(path, mine);
    QVERIFY(AddGroupSendProgram(path, "LqChat", &error));
    QCOMPARE(ReadAll(path), QByteArray("; my settings\n[tools]\ncalculator=xcalc\n\n[group_send]\n# which "
                                       "programs\nprograms=QQ, Hexchat, LqChat\nskip_titles=QQ\n"));
    QCOMPARE(LoadProgramSettings(folder.path()).group_send.programs, (List{"QQ", "Hexchat", "LqChat"}));
    QCOMPARE(LoadProgramSettings(folder.path()).calculator, std::string("xcalc"));
    struct stat info {};
    QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
    // Listed already, in another case: the file stays as it is.
    const QByteArray before = ReadAll(path);
    QVERIFY(AddGroupSendProgram(path, "lqchat", &error));
    QCOMPARE(ReadAll(path), before);

    // No key: the defaults and the program, under the section; no section: one at the end.
    WriteAll(path, "[group_send]\nskip_titles=QQ\n[tools]\ncalculator=\n");
    QVERIFY(AddGroupSendProgram(path, "XTerm", &error));
    List expected = defaults;
    expected.push_back("XTerm");
    QCOMPARE(LoadProgramSettings(folder.path()).group_send.programs, expected);
    QCOMPARE(LoadProgramSettings(folder.path()).group_send.skip_titles, List{"QQ"});
    WriteAll(path, "[tools]\r\ncalculator=xcalc\r\n");
    QVERIFY(AddGroupSendProgram(path, "XTerm", &error));
    QVERIFY(ReadAll(path).startsWith("[tools]\r\ncalculator=xcalc\r\n\r\n[group_send]\r\nprograms="));
    QCOMPARE(LoadProgramSettings(folder.path()).group_send.programs, expected);
    QCOMPARE(LoadProgramSettings(folder.path()).calculator, std::string("xcalc"));
    QVERIFY(QFile::remove(path));
    QVERIFY(AddGroupSendProgram(path, "XTerm", &error));
    QCOMPARE(LoadProgramSettings(folder.path()).group_send.programs, expected);

    // A WM_CLASS is another program's text: nothing in it may add a line, an item or a key.
    const QByteArray kept = ReadAll(path);
    for (const std::string& bad :
         std::vector<std::string>{"a,b", "a\nprograms=b", "a;b", "\"a\"", "a=b", "@Invalid()", "", " a",
                                  "[x]", std::string(201, 'a'), std::string("a\rb")}) {
      error.clear();
      QVERIFY2(!AddGroupSendProgram(path, bad, &error), bad.c_str());
      QVERIFY(!error.empty());
      QCOMPARE(ReadAll(path), kept);
    }
    QVERIFY(AddGroupSendProgram(path, "com.alibabainc.dingtalk-2", &error));  // dots and dashes are fine
    QVERIFY(AddGroupSendProgram(path, "微信", &error));
    expected.push_back("com.alibabainc.dingtalk-2");
    expected.push_back("微信");
    QCOMPARE(LoadProgramSettings(folder.path()).group_send.programs, expected);

    // A folder that cannot be written: refused with the reason, the file as it was.
    if (geteuid() != 0) {
      QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
      QVERIFY(!AddGroupSendProgram(path, "Other", &error));
      QVERIFY(error.find("无法写入") != std::string::npos);
      QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir gone;
    const QString missing_folder = gone.filePath(QStringLiteral("no/such"));
    error.clear();
    QVERIFY(
        !AddGroupSendProgram(QDir(missing_folder).filePath(QStringLiteral("lqycq.ini")), "Other", &error));
    QVERIFY(error.find("无法写入") != std::string::npos);
  }

  // A file with bytes no text holds is told once at start; a later save keeps the file whole
  // beside it and writes the new setting into a file of its readable lines, not after the junk.
  void AFileWithUnreadableBytesIsToldAndKeptWhole_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("unreadable");
    static const char kJunk[] =
        "\x7f"
        "ELF\x02\x01\x01\x00\x00\x00[\n\n=\x90\x90\n[maker]\nweb_server=http://ok:2\n\x01\x02";
    QTest::newRow("binary junk, then a key") << QByteArray(kJunk, sizeof kJunk - 1) << true;
    static const char kZero[] = "[maker]\nweb_server=http://ok:2\nsite_url=a\0b\n";
    QTest::newRow("a zero byte in a key line") << QByteArray(kZero, sizeof kZero - 1) << true;
    QTest::newRow("GBK comment is text")
        << QByteArray("; \xc9\xe8\xd6\xc3\n[maker]\nweb_server=http://ok:2\n") << false;
    QTest::newRow("CRLF lines are text") << QByteArray("[maker]\r\nweb_server=http://ok:2\r\n") << false;
  }
  void AFileWithUnreadableBytesIsToldAndKeptWhole() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, unreadable);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lqycq.ini"));
    WriteAll(path, ini);
    QString problem;
    ProgramSettings settings = LoadProgramSettings(folder.path(), &problem);
    QCOMPARE(settings.web_server, std::string("http://ok:2"));
    QCOMPARE(!problem.isEmpty(), unreadable);
    if (unreadable) QVERIFY2(problem.contains(path), qPrintable(problem));
    QCOMPARE(ReadAll(path), ini);  // reading changes nothing

    QCOMPARE(lq::ui::SaveIniKeys(path, {{"sources", "chart_page_host", "127.0.0.1:8080"}}), QString());
    const QStringList asides =
        QDir(folder.path()).entryList({QStringLiteral("lqycq.ini.unreadable-*")}, QDir::Files);
    QCOMPARE(asides.size(), unreadable ? 1 : 0);
    if (unreadable) QCOMPARE(ReadAll(folder.filePath(asides.front())), ini);  // kept whole
    const QByteArray now = ReadAll(path);
    QVERIFY2(!lq::ui::HoldsUnreadableBytes(
                 std::string_view(now.constData(), static_cast<std::size_t>(now.size()))),
             now.constData());
    problem.clear();
    settings = LoadProgramSettings(folder.path(), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(settings.chart_page_host, std::string("127.0.0.1:8080"));
    QCOMPARE(settings.web_server, std::string("http://ok:2"));  // the readable lines kept
  }

  // Items quoted by hand keep their commas, quotes and backslashes: read as one item each, and
  // still one item each after a program is added and the line is written again.
  void QuotedItemsStayWholeWhenAProgramIsAdded_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("a comma among others")
        << QByteArray("programs = \"Chat, Pro\", Hexchat")
        << QStringList{QStringLiteral("Chat, Pro"), QStringLiteral("Hexchat")};
    QTest::newRow("a comma alone") << QByteArray("programs=\"Chat, Pro\"")
                                   << QStringList{QStringLiteral("Chat, Pro")};
    QTest::newRow("escaped quotes") << QByteArray("programs = QQ, \"Say \\\"hi\\\", there\"")
                                    << QStringList{QStringLiteral("QQ"), QStringLiteral("Say \"hi\", there")};
    QTest::newRow("backslash and semicolon")
        << QByteArray("programs = \"a\\\\b;c\" , Hexchat")
        << QStringList{QStringLiteral("a\\b;c"), QStringLiteral("Hexchat")};
  }
  void QuotedItemsStayWholeWhenAProgramIsAdded() {
    QFETCH(QByteArray, line);
    QFETCH(QStringList, items);
    const auto as_list = [](const QStringList& names) {
      std::vector<std::string> list;
      for (const QString& name : names) list.push_back(name.toStdString());
      return list;
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lqycq.ini"));
    WriteAll(path, "[group_send]\n" + line + "\nskip_titles=QQ\n");
    QCOMPARE(LoadProgramSettings(folder.path()).group_send.programs, as_list(items));
    std::string error;
    QVERIFY(lq::ui::AddGroupSendProgram(path, "LqChat", &error));
    QCOMPARE(LoadProgramSettings(folder.path()).group_send.programs,
             as_list(items + QStringList{QStringLiteral("LqChat")}));
    QCOMPARE(LoadProgramSettings(folder.path()).group_send.skip_titles, std::vector<std::string>{"QQ"});
    // Added again in another case: nothing to change, the file as it stands.
    const QByteArray written = ReadAll(path);
    QVERIFY(lq::ui::AddGroupSendProgram(path, "lqchat", &error));
    QCOMPARE(ReadAll(path), written);
  }

  void FolderThatCannotTakeTheFileGivesDefaults() {
    QTemporaryDir parent;
    const QString missing = parent.filePath(QStringLiteral("gone"));
    const ProgramSettings settings = LoadProgramSettings(missing);
    QCOMPARE(settings.database_password, std::string("mzk"));
    QVERIFY(!QFile::exists(missing));
  }

  // A fresh install sets no chart site: the terminal gets one line naming the file and the
  // demo. One site set, or both, is a working setting and gets no line.
  void ChartSiteHintOnlyWhenNoSiteIsSet_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("hint");
    QTest::newRow("fresh install") << QByteArray() << true;
    QTest::newRow("both empty") << QByteArray("[sources]\nchart_page_host=\nchart_data_host=\n") << true;
    QTest::newRow("page site only") << QByteArray("[sources]\nchart_page_host=127.0.0.1:8080\n") << false;
    QTest::newRow("data site only") << QByteArray("[sources]\nchart_data_host=example.org\n") << false;
    QTest::newRow("both") << QByteArray("[sources]\nchart_page_host=a\nchart_data_host=b\n") << false;
  }
  void ChartSiteHintOnlyWhenNoSiteIsSet() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, hint);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lqycq.ini"));
    if (!ini.isEmpty()) WriteAll(path, ini);
    const ProgramSettings settings = LoadProgramSettings(folder.path());
    const std::string line =
        lq::ui::ChartSiteHint(settings, path.toStdString(), false, "/src/scripts/run.sh");
    QCOMPARE(!line.empty(), hint);
    if (!hint) return;
    QVERIFY(line.find('\n') == std::string::npos);
    QVERIFY(line.find(path.toStdString()) != std::string::npos);
    QVERIFY(line.find("[sources] chart_page_host") != std::string::npos);
    QVERIFY(line.find("/src/scripts/run.sh --demo") != std::string::npos);
    // Chinese for a Chinese locale; an installed copy has no demo script and names none.
    const std::string chinese = lq::ui::ChartSiteHint(settings, path.toStdString(), true);
    QVERIFY(chinese.find("未设置开奖网站") != std::string::npos);
    QVERIFY(chinese.find("数据源设置") != std::string::npos);
    QVERIFY(chinese.find("[sources]") != std::string::npos);
    QVERIFY(chinese.find("run.sh") == std::string::npos);
  }

  // The browser engine's dump stays off the terminal unless the user's environment asks.
  void BrowserDiagnosticsQuietUnlessAsked() {
    const QByteArray old = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const bool had = qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    lq::ui::QuietBrowserDiagnostics();
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray("--log-level=3"));
    QLoggingCategory engine("qt.webenginecontext");
    QVERIFY(!engine.isInfoEnabled());
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--enable-logging --v=1");
    lq::ui::QuietBrowserDiagnostics();
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray("--enable-logging --v=1"));
    if (had)
      qputenv("QTWEBENGINE_CHROMIUM_FLAGS", old);
    else
      qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    QLoggingCategory::setFilterRules(QString());
  }
};

QTEST_GUILESS_MAIN(ProgramSettingsLoaderTest)
#include "program_settings_loader_test.moc"
