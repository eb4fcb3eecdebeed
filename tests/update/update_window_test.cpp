// The update window against a real HTTP server on 127.0.0.1.
#include <signal.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/update/download_facility.h"
#include "ui/common/message_box.h"
#include "ui/update/update_download_window.h"

using namespace lq;
using namespace lq::ui;

namespace {

// python3's own file server over a folder, on an ephemeral port.
class FileServer {
 public:
  explicit FileServer(const QString& root) {
    process_.setWorkingDirectory(root);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                               QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("0")});
    process_.waitForStarted();
    QByteArray out;
    for (int i = 0; i < 100 && !out.contains("port "); ++i) {
      process_.waitForReadyRead(100);
      out += process_.readAll();
    }
    const int at = out.indexOf("port ");
    port_ = out.mid(at + 5).split(' ').first().toInt();
  }
  ~FileServer() {
    process_.kill();
    process_.waitForFinished();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  QProcess process_;
  int port_ = 0;
};

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
}

}  // namespace

class UpdateWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir served_;
  QTemporaryDir program_dir_;
  std::string public_hex_;
  unsigned char secret_[crypto_sign_SECRETKEYBYTES]{};
  QByteArray release_;
  int ended_ = -1;
  pid_t running_ = 0;

  QString ReleasePath() const { return served_.path() + QStringLiteral("/down/蓝晴雨重庆时时彩计划软件.exe"); }

  QByteArray Sign(const QByteArray& bytes) {
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned long long>(bytes.size()), secret_);
    return sig;
  }

  // Runs one download through the window and returns once the install step has ended.
  void RunDownload(const std::string& server) {
    ProgramSettings settings;
    settings.download_server = server;
    settings.update_public_key = public_hex_;
    Updater::Instance().Configure(settings);
    UpdateEnvironment env;
    env.dir = program_dir_.path().toStdString();
    env.exe_name = "lq prog";
    env.pid = running_;
    env.end_program = [this](int code) { ended_ = code; };
    Updater::Instance().SetEnvironment(env);
    QSignalSpy done(&Updater::Instance(), &Updater::Completed);
    auto* window = new UpdateDownloadWindow();
    window->show();
    QVERIFY(done.wait(20000));
    window->ShowDownloadProgress();
    QCOMPARE(window->findChild<QProgressBar*>(QStringLiteral("进度条1"))->value(), 100);
    window->close();
  }

 private slots:
  void initTestCase() {
    QVERIFY(sodium_init() >= 0);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_keypair(pk, secret_);
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
    public_hex_ = hex;
    release_ = QByteArray("#!/bin/sh\necho new > ran.txt\n") + QByteArray(3 << 20, '#');
    Write(ReleasePath(), release_);
    MessageBoxSeam::SetAutoAnswer(true);
  }

  void init() {
    MessageBoxSeam::ClearShown();
    ended_ = -1;
    running_ = fork();
    if (running_ == 0) {
      ::pause();
      _exit(0);
    }
    const QString program = program_dir_.path() + QStringLiteral("/lq prog");
    Write(program, "#!/bin/sh\necho old > ran.txt\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  void cleanup() {
    ::kill(running_, SIGKILL);
    ::waitpid(running_, nullptr, 0);
  }

  void windowStartsWithItsTextsAndTicks() {
    Updater::Instance().Configure(ProgramSettings{});  // no server: nothing is fetched
    UpdateDownloadWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("蓝晴雨软件更新下载器"));
    auto* label1 = window.findChild<QLabel*>(QStringLiteral("标签1"));
    auto* label2 = window.findChild<QLabel*>(QStringLiteral("标签2"));
    QCOMPARE(label1->text(), QStringLiteral("软件大小:未知 MB/ 已下载：未知 MB"));
    QCOMPARE(label2->text(), QStringLiteral("已耗时：未知 / 秒"));
    window.ShowDownloadProgress();
    QCOMPARE(label2->text(), QStringLiteral("已耗时：1 / 秒"));
    QCOMPARE(label1->text(), QStringLiteral("软件大小:0MB/ 已下载：0MB"));
    QCOMPARE(window.findChild<QProgressBar*>(QStringLiteral("进度条1"))->value(), 0);
    window.ShowDownloadProgress();
    QCOMPARE(label2->text(), QStringLiteral("已耗时：2 / 秒"));
  }

  void signedReleaseIsInstalled() {
    Write(ReleasePath() + QStringLiteral(".sig"), Sign(release_));
    FileServer server(served_.path());
    RunDownload(server.Url());
    QCOMPARE(MessageBoxSeam::Shown().size(), 1u);
    QCOMPARE(MessageBoxSeam::Shown().front().text, QStringLiteral("下载完成"));
    QCOMPARE(MessageBoxSeam::Shown().front().caption, QStringLiteral("提示"));
    QCOMPARE(ended_, 0);
    const QString script = program_dir_.path() + QStringLiteral("/5update.sh");
    QVERIFY(QFile::exists(script));
    cleanup();  // the running program ends: the script goes on
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(script), 60000);
    QCOMPARE(ReadAll(program_dir_.path() + QStringLiteral("/lq prog")), release_);
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(program_dir_.path() + QStringLiteral("/ran.txt")), QByteArray("new\n"), 60000);
  }

  void tamperedOrUnsignedReleaseIsRefused_data() {
    QTest::addColumn<bool>("with_signature");
    QTest::newRow("tampered") << true;
    QTest::newRow("no signature") << false;
  }

  void tamperedOrUnsignedReleaseIsRefused() {
    QFETCH(bool, with_signature);
    QFile::remove(ReleasePath() + QStringLiteral(".sig"));
    if (with_signature) Write(ReleasePath() + QStringLiteral(".sig"), Sign(release_ + "x"));
    FileServer server(served_.path());
    RunDownload(server.Url());
    QCOMPARE(MessageBoxSeam::Shown().size(), 2u);
    QCOMPARE(MessageBoxSeam::Shown().back().text, QStringLiteral("更新文件校验失败，未安装。"));
    QCOMPARE(MessageBoxSeam::Shown().back().caption, QStringLiteral("提示"));
    QCOMPARE(ended_, -1);
    QVERIFY(!QFile::exists(program_dir_.path() + QStringLiteral("/KRVTMD5.exe.tmp")));
    QVERIFY(!QFile::exists(program_dir_.path() + QStringLiteral("/5update.sh")));
    QCOMPARE(ReadAll(program_dir_.path() + QStringLiteral("/lq prog")), QByteArray("#!/bin/sh\necho old > ran.txt\n"));
  }

  void facilityReportsSizeAndCompletion() {
    FileServer server(served_.path());
    DownloadFacility facility;
    std::atomic<double> total{0};
    std::atomic<int> last{0};
    DownloadTask task;
    task.url = server.Url() + "/down/" + EncodeUrlPath("蓝晴雨重庆时时彩计划软件.exe");
    task.local_file = (program_dir_.path() + QStringLiteral("/got.bin")).toStdString();
    task.callback = [&](int event, double value, const DownloadTask&) {
      if (event == kDownloadTotalSize) total = value;
      last = event;
      return 0;
    };
    QVERIFY(facility.AddDownloadTask(task));
    QVERIFY(!facility.AddDownloadTask(task) || last.load() != 0);
    QTRY_VERIFY_WITH_TIMEOUT(last.load() == kDownloadComplete, 20000);
    QCOMPARE(total.load(), static_cast<double>(release_.size()));
    QCOMPARE(facility.GetDownloadedBytes(), static_cast<std::int64_t>(release_.size()));
    QCOMPARE(ReadAll(QString::fromStdString(task.local_file)), release_);

    task.url = server.Url() + "/down/missing.exe";
    QVERIFY(facility.AddDownloadTask(task));
    QTRY_VERIFY_WITH_TIMEOUT(last.load() == kDownloadFailed, 20000);
    QVERIFY(!QFile::exists(QString::fromStdString(task.local_file)));
  }

  void versionCheckOffersOnlyTheExactText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asked");
    QTest::newRow("exact") << QStringLiteral("2018.04") << true;
    QTest::newRow("line end") << QStringLiteral("2018.04\r\n") << false;
    QTest::newRow("newer") << QStringLiteral("2018.05") << false;
    QTest::newRow("empty") << QString() << false;
  }

  void versionCheckOffersOnlyTheExactText() {
    QFETCH(QString, text);
    QFETCH(bool, asked);
    std::string asked_url;
    SetVersionFetcher([&](const std::string& url) {
      asked_url = url;
      return text.toStdString();
    });
    ProgramSettings settings;
    settings.web_server = "http://127.0.0.1:9";
    MessageBoxSeam::QueueAnswer(QMessageBox::No);  // declining opens nothing
    CheckForUpdate(nullptr, settings);
    QCOMPARE(asked_url, std::string("http://127.0.0.1:9/cq/gx.txt"));
    if (asked) {
      QCOMPARE(MessageBoxSeam::Shown().size(), 1u);
      QCOMPARE(MessageBoxSeam::Shown().front().text, QStringLiteral("有新版本确定更新吗？"));
      QCOMPARE(MessageBoxSeam::Shown().front().caption, QStringLiteral("发现新版本"));
    } else {
      QVERIFY(MessageBoxSeam::Shown().empty());
      // the queued answer was not used
      QCOMPARE(lq::ui::ShowMessageBox(nullptr, QStringLiteral("x"), QStringLiteral("y"), MessageIcon::None), QMessageBox::No);
    }
    for (QWidget* w : QApplication::topLevelWidgets())
      QVERIFY(w->objectName() != QStringLiteral("UpdateDownloadWindow") || !w->isVisible());

    asked_url.clear();
    CheckForUpdate(nullptr, ProgramSettings{});
    QVERIFY(asked_url.empty());
  }

  void versionTextComesFromTheWebServer() {
    SetVersionFetcher(nullptr);
    Write(served_.path() + QStringLiteral("/cq/gx.txt"), "2018.04");
    FileServer server(served_.path());
    ProgramSettings settings;
    settings.web_server = server.Url();
    MessageBoxSeam::QueueAnswer(QMessageBox::No);
    CheckForUpdate(nullptr, settings);
    QCOMPARE(MessageBoxSeam::Shown().size(), 1u);
    QCOMPARE(MessageBoxSeam::Shown().front().text, QStringLiteral("有新版本确定更新吗？"));
    MessageBoxSeam::ClearShown();
    Write(served_.path() + QStringLiteral("/cq/gx.txt"), "2018.04\r\n");
    CheckForUpdate(nullptr, settings);
    QVERIFY(MessageBoxSeam::Shown().empty());
  }
};

QTEST_MAIN(UpdateWindowTest)
#include "update_window_test.moc"
