// The update window against a real HTTP server on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/jobs/task_runner.h"
#include "core/update/download_facility.h"
#include "jobs/failing_starts.h"
#include "ui/common/message_box.h"
#include "ui/common/program_end.h"
#include "ui/update/update_download_window.h"

using namespace lq;
using namespace lq::ui;

namespace {

// A version source that answers from the test instead of a server.
class ScriptedVersions final : public VersionSource {
 public:
  // The callback receives each URL the check asks for and returns the text it should read as the
  // version file; the token is ignored, so a fetch that blocks inside the callback can only be
  // ended from the test.
  explicit ScriptedVersions(std::function<std::string(const std::string&)> answer)
      : answer_(std::move(answer)) {}
  std::string Fetch(const std::string& url, const CancelToken&) override { return answer_(url); }

 private:
  // Called on whatever thread runs the fetch, so any state it touches must be atomic or guarded by
  // the test.
  std::function<std::string(const std::string&)> answer_;
};

// python3's own file server over a folder, on an ephemeral port.
class FileServer {
 public:
  // Two minutes per read, because the server may be slow to print its banner on a loaded machine.
  static constexpr int kStartLimitMs = 120000;
  explicit FileServer(const QString& root) {
    process_.setWorkingDirectory(root);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 asks the OS for a free port; -u keeps Python's output unbuffered so the banner
    // reaches the pipe at once.
    process_.start(QStringLiteral("python3"),
                   {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                    QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("0")});
    process_.waitForStarted();
    // It says "Serving HTTP on 127.0.0.1 port N ..." once it listens; a loaded machine may take
    // seconds to get there. The wait ends with that line, or with the process's end.
    QByteArray out;
    // Keeps reading until "port " is followed by a space, so the whole number has arrived; a
    // partial read such as "port 43" would otherwise parse as the wrong port.
    while (!out.contains("port ") || !out.mid(out.indexOf("port ")).contains(' ')) {
      // A timeout or the process's end leaves port_ at 0, which makes Ok() false.
      if (!process_.waitForReadyRead(kStartLimitMs)) break;
      out += process_.readAll();
    }
    const int at = out.indexOf("port ");
    if (at >= 0) port_ = out.mid(at + 5).split(' ').first().toInt();
  }
  // Whether it listens (its port is known).
  bool Ok() const { return port_ > 0; }
  // Killing and waiting ends the server within each test's scope, so two tests never share one.
  ~FileServer() {
    process_.kill();
    process_.waitForFinished();
  }
  // Used as the base for download and web URLs; with a port of 0 it points nowhere, so callers
  // check Ok() first.
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  QProcess process_;
  int port_ = 0;
};

// A server of the test's own on 127.0.0.1: it sends `release` for any address but the
// signature's, and holds every signature request unanswered until Release() (which closes
// them without an answer). Made silent, it holds every request.
class SilentSignatureServer {
 public:
  explicit SilentSignatureServer(QByteArray release, bool silent = false)
      : release_(std::move(release)), silent_(silent) {
    // Close-on-exec keeps the listening socket out of any child the code under test starts, such
    // as the install script.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zeroed sin_port asks for an ephemeral port; getsockname then reads back the one the OS
    // chose.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    // The thread captures this, so the object must outlive it; the destructor ends and joins it
    // before the members go.
    thread_ = std::thread([this] { Serve(); });
  }
  ~SilentSignatureServer() {
    // Held connections are closed first so the client sees them end; shutting down the listener
    // then makes the blocked accept4 fail, which is how Serve returns.
    Release();
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    if (thread_.joinable()) thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Atomic because Serve counts on its own thread while the test polls from the main thread.
  int SignatureRequests() const { return signature_requests_.load(); }
  // Closing a held socket without writing anything gives the client an empty answer, which is how
  // a failed signature fetch is produced; it may be called more than once.
  void Release() {
    // The same lock as Serve's, so a connection added while held_ is being cleared is not lost.
    std::lock_guard lock(mutex_);
    for (int fd : held_) ::close(fd);
    held_.clear();
  }

 private:
  // Handles one connection at a time: a held connection stays open while Serve goes back to accept
  // the next one.
  void Serve() {
    for (;;) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::string request;
      char buffer[4096];
      // Reads until the blank line that ends the headers, or until the peer closes or errors; any
      // body is ignored.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      // Only the request line is inspected, e.g. "GET /down/x.exe.sig HTTP/1.1".
      const std::string line = request.substr(0, request.find("\r\n"));
      // The trailing space matches ".sig" only at the end of the path, right before the protocol,
      // so a path that merely contains ".sig" elsewhere is answered normally.
      if (silent_ || line.find(".sig ") != std::string::npos) {
        std::lock_guard lock(mutex_);
        held_.push_back(fd);
        // In silent mode every request is held, but only signature requests are counted.
        if (line.find(".sig ") != std::string::npos) ++signature_requests_;
        continue;
      }
      const std::string head =
          "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(release_.size()) + "\r\n\r\n";
      const std::string answer = head + release_.toStdString();
      std::size_t at = 0;
      while (at < answer.size()) {
        // MSG_NOSIGNAL turns a peer that has gone away into an error return instead of a SIGPIPE
        // that would end the test process.
        const ssize_t sent = ::send(fd, answer.data() + at, answer.size() - at, MSG_NOSIGNAL);
        if (sent <= 0) break;
        at += static_cast<std::size_t>(sent);
      }
      ::close(fd);
    }
  }

  QByteArray release_;
  bool silent_ = false;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  // Guards held_ between the Serve thread and Release on the test thread.
  std::mutex mutex_;
  std::vector<int> held_;
  std::atomic<int> signature_requests_{0};
};

// A file that cannot be opened reads as empty bytes, so comparisons fail instead of crashing.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

void Write(const QString& path, const QByteArray& bytes) {
  // Creates the parent folders first, so nested paths such as the served down/ folder can be
  // written in one call.
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
}

}  // namespace

class UpdateWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir served_;
  // The program's folder, where the update is installed; it lasts for the whole run, so each test
  // compares listings taken before and after.
  QTemporaryDir program_dir_;
  std::string public_hex_;
  // The matching public key goes to the updater as hex in public_hex_; only the test signs.
  unsigned char secret_[crypto_sign_SECRETKEYBYTES]{};
  QByteArray release_;
  // -1 means end_program was never called; the updater's end is recorded here instead of ending
  // the test process.
  int ended_ = -1;
  // Pid of a child forked in init() that pauses until cleanup() kills it; the updater is given it
  // as the running program's pid.
  pid_t running_ = 0;

  // The release lives under down/ in the served folder; its signature sits beside it with ".sig"
  // appended.
  QString ReleasePath() const {
    return served_.path() + QStringLiteral("/down/蓝晴雨重庆时时彩计划软件.exe");
  }

  // A detached signature is crypto_sign_BYTES long and is served as the raw bytes of the .sig
  // file.
  QByteArray Sign(const QByteArray& bytes) {
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned long long>(bytes.size()), secret_);
    return sig;
  }

  // Points the updater at the server with the test's key and an environment whose end only records
  // the exit code, so a successful update does not end the test run.
  void Configure(const std::string& server) {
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
  }

  // Found by object name, so a rename in the window breaks every timing check here.
  static QTimer* Clock(QWidget* window) { return window->findChild<QTimer*>(QStringLiteral("时钟")); }

  QString ProgramText() const {
    return QString::fromUtf8(ReadAll(program_dir_.path() + QStringLiteral("/lq prog")));
  }

  // What is in the program's folder (an install that fails leaves it as it was).
  QStringList Listing() const {
    // Hidden entries are included so that staged or temporary files left behind would also show
    // up.
    return QDir(program_dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  // Runs one download through the window and returns once the install step has ended.
  void RunDownload(const std::string& server) {
    // The same setup as Configure(), followed by one full download that waits for Completed.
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
    QVERIFY(Clock(window)->isActive());
    // Twenty seconds for a download of over 3 MiB from the local server.
    QVERIFY(done.wait(20000));
    // Whatever the outcome, the clock has stopped and the download's last figures stay.
    QVERIFY(!Clock(window)->isActive());
    // After completion the bar stays at 100 and the labels keep the final size; a further tick
    // must not reset them, which the call below checks.
    QCOMPARE(window->findChild<QProgressBar*>(QStringLiteral("进度条1"))->value(), 100);
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("标签1"))->text(),
             QStringLiteral("软件大小:3MB/ 已下载：3MB"));
    window->ShowDownloadProgress();
    QCOMPARE(window->findChild<QProgressBar*>(QStringLiteral("进度条1"))->value(), 100);
    window->close();
  }

 private slots:
  void initTestCase() {
    // sodium_init returns 0 or 1 on success and -1 on failure; keys and signatures need it first.
    QVERIFY(sodium_init() >= 0);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_keypair(pk, secret_);
    // Two hex digits per key byte plus the terminating NUL that sodium_bin2hex writes.
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
    public_hex_ = hex;
    // A two-line shell script followed by 3 << 20 = 3145728 '#' characters: the padding is one
    // long shell comment, so the file still runs while being large enough for the progress checks.
    release_ = QByteArray("#!/bin/sh\necho new > ran.txt\n") + QByteArray(3 << 20, '#');
    Write(ReleasePath(), release_);
    // Message boxes are answered through the seam, and the tests read what was shown from it.
    MessageBoxSeam::SetAutoAnswer(true);
  }

  void init() {
    MessageBoxSeam::ClearShown();
    ended_ = -1;
    // The child only pauses; _exit skips the parent's atexit handlers and Qt teardown, which must
    // not run in the child.
    running_ = fork();
    if (running_ == 0) {
      ::pause();
      _exit(0);
    }
    const QString program = program_dir_.path() + QStringLiteral("/lq prog");
    // Each test starts from the old program, whose script would write "old" to ran.txt.
    Write(program, "#!/bin/sh\necho old > ran.txt\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  void cleanup() {
    ::kill(running_, SIGKILL);
    ::waitpid(running_, nullptr, 0);
  }

  void windowStartsWithItsTextsAndTicks() {
    // Default settings have no download server, so the window starts without fetching and its
    // labels move only when ShowDownloadProgress is called.
    Updater::Instance().Configure(ProgramSettings{});  // no server: nothing is fetched
    UpdateDownloadWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("蓝晴雨软件更新下载器"));
    auto* label1 = window.findChild<QLabel*>(QStringLiteral("标签1"));
    auto* label2 = window.findChild<QLabel*>(QStringLiteral("标签2"));
    QCOMPARE(label1->text(), QStringLiteral("软件大小:未知 MB/ 已下载：未知 MB"));
    QCOMPARE(label2->text(), QStringLiteral("已耗时：未知 / 秒"));
    // Each call counts one second of elapsed time: 1 after the first call, 2 after the second;
    // with no download the sizes read 0 and the bar stays at 0.
    window.ShowDownloadProgress();
    QCOMPARE(label2->text(), QStringLiteral("已耗时：1 / 秒"));
    QCOMPARE(label1->text(), QStringLiteral("软件大小:0MB/ 已下载：0MB"));
    QCOMPARE(window.findChild<QProgressBar*>(QStringLiteral("进度条1"))->value(), 0);
    window.ShowDownloadProgress();
    QCOMPARE(label2->text(), QStringLiteral("已耗时：2 / 秒"));
  }

  void signedReleaseIsInstalled() {
    // Signs the exact served bytes, so verification passes.
    Write(ReleasePath() + QStringLiteral(".sig"), Sign(release_));
    FileServer server(served_.path());
    QVERIFY2(server.Ok(), "the file server did not start");
    RunDownload(server.Url());
    // One box only: the completion notice, with no verification or script error after it.
    QCOMPARE(MessageBoxSeam::Shown().size(), 1u);
    QCOMPARE(MessageBoxSeam::Shown().front().text, QStringLiteral("下载完成"));
    QCOMPARE(MessageBoxSeam::Shown().front().caption, QStringLiteral("提示"));
    // An end code of 0 means the updater asked the program to end so that the installer can
    // replace it.
    QCOMPARE(ended_, 0);
    const QString script = program_dir_.path() + QStringLiteral("/5update.sh");
    QVERIFY(QFile::exists(script));
    // The script stays while the paused child is alive; killing it here lets the script swap the
    // program, run it and then remove itself.
    cleanup();  // the running program ends: the script goes on
    // The script's disappearance marks the end of the install; the new program's bytes and its
    // ran.txt output are then checked.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(script), 60000);
    QCOMPARE(ReadAll(program_dir_.path() + QStringLiteral("/lq prog")), release_);
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(program_dir_.path() + QStringLiteral("/ran.txt")), QByteArray("new\n"),
                              60000);
  }

  void tamperedOrUnsignedReleaseIsRefused_data() {
    QTest::addColumn<bool>("with_signature");
    QTest::newRow("tampered") << true;
    QTest::newRow("no signature") << false;
  }

  void tamperedOrUnsignedReleaseIsRefused() {
    QFETCH(bool, with_signature);
    // The served folder persists across tests, so a .sig left by an earlier test is removed first.
    QFile::remove(ReleasePath() + QStringLiteral(".sig"));
    // A signature over release_ plus "x" is valid in form but matches other bytes, so verification
    // must fail.
    if (with_signature) Write(ReleasePath() + QStringLiteral(".sig"), Sign(release_ + "x"));
    FileServer server(served_.path());
    QVERIFY2(server.Ok(), "the file server did not start");
    RunDownload(server.Url());
    // Two boxes, the last being the refusal; nothing is staged, no script is written and the old
    // program is untouched.
    QCOMPARE(MessageBoxSeam::Shown().size(), 2u);
    QCOMPARE(MessageBoxSeam::Shown().back().text, QStringLiteral("更新文件校验失败，未安装。"));
    QCOMPARE(MessageBoxSeam::Shown().back().caption, QStringLiteral("提示"));
    // end_program was never called, so the program would run on.
    QCOMPARE(ended_, -1);
    QVERIFY(!QFile::exists(program_dir_.path() + QStringLiteral("/KRVTMD5.exe.tmp")));
    QVERIFY(!QFile::exists(program_dir_.path() + QStringLiteral("/5update.sh")));
    QCOMPARE(ReadAll(program_dir_.path() + QStringLiteral("/lq prog")),
             QByteArray("#!/bin/sh\necho old > ran.txt\n"));
  }

  // A download that fails is told in a box captioned as the window; nothing is installed and
  // nothing is left behind.
  void failedDownloadIsTold() {
    QTemporaryDir empty;
    // Serving an empty folder makes the release request fail.
    FileServer server(empty.path());
    QVERIFY2(server.Ok(), "the file server did not start");
    Configure(server.Url());
    const QStringList before = Listing();
    QSignalSpy done(&Updater::Instance(), &Updater::Completed);
    // The guard closes the window only if it still exists; the QPointer becomes null if the window
    // is deleted first.
    QPointer<UpdateDownloadWindow> window = new UpdateDownloadWindow();
    const auto close = qScopeGuard([&window] {
      if (window) window->close();
    });
    window->show();
    QVERIFY(done.wait(20000));
    QVERIFY(!Clock(window)->isActive());
    QCOMPARE(MessageBoxSeam::Shown().size(), 1u);
    QCOMPARE(MessageBoxSeam::Shown().front().text, QStringLiteral("更新下载失败！"));
    // The box is captioned with the window's title, unlike the completion notice.
    QCOMPARE(MessageBoxSeam::Shown().front().caption, QStringLiteral("蓝晴雨软件更新下载器"));
    QCOMPARE(ended_, -1);
    QCOMPARE(Listing(), before);
    QCOMPARE(ProgramText(), QStringLiteral("#!/bin/sh\necho old > ran.txt\n"));
  }

  // A download that cannot even start (no download server) is told as well.
  void downloadThatCannotStartIsTold() {
    // An empty server makes the start fail before any request, so no Completed is awaited.
    Configure("");
    const QStringList before = Listing();
    UpdateDownloadWindow window;
    window.show();
    QVERIFY(!Clock(&window)->isActive());  // nothing to time
    // QTRY because the box appears only once the event loop has run after show().
    QTRY_COMPARE(MessageBoxSeam::Shown().size(), 1u);
    QCOMPARE(MessageBoxSeam::Shown().front().text, QStringLiteral("更新下载失败！"));
    QCOMPARE(MessageBoxSeam::Shown().front().caption, QStringLiteral("蓝晴雨软件更新下载器"));
    QCOMPARE(ended_, -1);
    QCOMPARE(Listing(), before);
  }

  // Where no update may install (an installed copy, a folder the user cannot write) the
  // window says that the package manager brings updates, and nothing is fetched or written,
  // though a release is there to fetch.
  void whereNoUpdateInstallsTheWindowSendsToThePackageManager() {
    Write(ReleasePath() + QStringLiteral(".sig"), Sign(release_));
    FileServer server(served_.path());
    QVERIFY2(server.Ok(), "the file server did not start");
    // A served and signed release exists, so anything fetched or written here would come from the
    // environment check not holding.
    Configure(server.Url());
    UpdateEnvironment env;
    env.dir = program_dir_.path().toStdString();
    env.exe_name = "lq prog";
    env.pid = running_;
    env.end_program = [this](int code) { ended_ = code; };
    // With can_install false, the start below is refused, and the window only tells the user about
    // the package manager.
    env.can_install = false;
    Updater::Instance().SetEnvironment(env);
    const QStringList before = Listing();
    QVERIFY(!Updater::Instance().StartUpdateDownload());
    UpdateDownloadWindow window;
    window.show();
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("标签1"))->text(),
             QStringLiteral("更新请通过软件包管理器安装，"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("标签2"))->text(),
             QStringLiteral("本程序不自行下载更新。"));
    QVERIFY(!Clock(&window)->isActive());
    // Lets any queued failure box appear before checking that none was shown.
    QCoreApplication::processEvents();
    QVERIFY(MessageBoxSeam::Shown().empty());
    QCOMPARE(Updater::Instance().DownloadedBytes(), 0);
    QCOMPARE(Listing(), before);
    QCOMPARE(ended_, -1);
    // Saves a picture of the window only when the variable is set; otherwise nothing is written.
    if (qEnvironmentVariableIsSet("LQ_SCREENSHOT_DIR"))
      window.grab().save(qEnvironmentVariable("LQ_SCREENSHOT_DIR") +
                         QStringLiteral("/update_by_package_manager.png"));
  }

  // The signature is fetched off the window's thread: while its server keeps silent the
  // window's clock goes on ticking; a fetch that fails is told and installs nothing.
  void silentSignatureServerLeavesTheWindowRunning() {
    // Answers the release normally but holds the .sig request open.
    SilentSignatureServer server(release_);
    Configure(server.Url());
    const QStringList before = Listing();
    QSignalSpy done(&Updater::Instance(), &Updater::Completed);
    QPointer<UpdateDownloadWindow> window = new UpdateDownloadWindow();
    const auto close = qScopeGuard([&window] {
      if (window) window->close();
    });
    window->show();
    auto* label2 = window->findChild<QLabel*>(QStringLiteral("标签2"));
    // Waits until the release is done and the signature request is held, so the checks below run
    // during the stalled fetch.
    QTRY_VERIFY_WITH_TIMEOUT(server.SignatureRequests() == 1, 20000);
    const QString ticked = label2->text();
    // Two label changes after the stall show that the clock keeps ticking on the window's thread
    // while the fetch blocks elsewhere.
    QTRY_VERIFY_WITH_TIMEOUT(label2->text() != ticked, 20000);
    const QString ticked_again = label2->text();
    QTRY_VERIFY_WITH_TIMEOUT(label2->text() != ticked_again, 20000);
    QCOMPARE(done.count(), 0);  // the signature is still awaited
    QVERIFY(Clock(window)->isActive());
    // Closing the held connection without an answer makes the signature fetch fail.
    server.Release();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 30000);
    QVERIFY(!Clock(window)->isActive());
    QCOMPARE(MessageBoxSeam::Shown().size(), 2u);
    // The download's own completion notice comes first; the signature failure follows it,
    // captioned with the window's title.
    QCOMPARE(MessageBoxSeam::Shown().front().text, QStringLiteral("下载完成"));
    QCOMPARE(MessageBoxSeam::Shown().back().text, QStringLiteral("更新签名下载失败！"));
    QCOMPARE(MessageBoxSeam::Shown().back().caption, QStringLiteral("蓝晴雨软件更新下载器"));
    QCOMPARE(ended_, -1);
    QCOMPARE(Listing(), before);
  }

  // A verified release whose install script cannot be written is told; the program runs on
  // unchanged and the staged copy goes.
  void unwritableInstallScriptIsTold() {
    Write(ReleasePath() + QStringLiteral(".sig"), Sign(release_));
    // The listing is taken before the blocking directory is made, and the directory is removed
    // after the run, so the comparison shows what the update left.
    const QStringList before = Listing();
    // A directory at the script's path means the script cannot be written as a file.
    QVERIFY(QDir(program_dir_.path()).mkdir(QStringLiteral("5update.sh")));  // in the script's way
    FileServer server(served_.path());
    QVERIFY2(server.Ok(), "the file server did not start");
    RunDownload(server.Url());
    QDir(program_dir_.path()).rmdir(QStringLiteral("5update.sh"));
    QCOMPARE(MessageBoxSeam::Shown().size(), 2u);
    QCOMPARE(MessageBoxSeam::Shown().back().text, QStringLiteral("无法写入或启动更新安装脚本，未安装！"));
    QCOMPARE(MessageBoxSeam::Shown().back().caption, QStringLiteral("蓝晴雨软件更新下载器"));
    QCOMPARE(ended_, -1);
    QCOMPARE(Listing(), before);
    QCOMPARE(ProgramText(), QStringLiteral("#!/bin/sh\necho old > ran.txt\n"));
  }

  // The download is created owner-only whatever the umask, and what was at its place (a link
  // to another file, say) is replaced, not written through.
  void downloadIsOwnerOnlyAndCreatedAfresh() {
    FileServer server(served_.path());
    QVERIFY2(server.Ok(), "the file server did not start");
    const QString target = program_dir_.path() + QStringLiteral("/other");
    Write(target, "keep");
    const QString local = program_dir_.path() + QStringLiteral("/got.bin");
    QVERIFY(QFile::link(target, local));
    DownloadFacility facility;
    std::atomic<int> last{0};
    DownloadTask task;
    task.url = server.Url() + "/down/" + EncodeUrlPath("蓝晴雨重庆时时彩计划软件.exe");
    task.local_file = local.toStdString();
    task.callback = [&](int event, double, const DownloadTask&) {
      last = event;
      return 0;
    };
    // With a umask of 0 the file's default mode would be broad, so 0600 below shows the mode is
    // set explicitly.
    const mode_t old_mask = ::umask(0);
    QVERIFY(facility.AddDownloadTask(task));
    QTRY_VERIFY_WITH_TIMEOUT(last.load() == kDownloadComplete, 20000);
    ::umask(old_mask);
    struct stat info {};
    // lstat rather than stat: the path must now be a regular file, not the link, while the link's
    // target keeps "keep".
    QCOMPARE(::lstat(local.toLocal8Bit().constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(info.st_mode & 07777, 0600u);
    QCOMPARE(ReadAll(local), release_);
    QCOMPARE(ReadAll(target), QByteArray("keep"));
    QFile::remove(local);
    QFile::remove(target);
  }

  // A server that keeps silent ends the download at the low-speed limit, a file over the cap
  // ends it at once, and a download stopped meanwhile reports nothing; none leaves a file.
  void downloadEndsOnASilentServerOverTheCapOrWhenStopped() {
    // Silent mode holds every request, the release's included, so no byte ever arrives.
    SilentSignatureServer silent(release_, true);
    FileServer sound(served_.path());
    const std::string local = (program_dir_.path() + QStringLiteral("/got.bin")).toStdString();
    struct Case {
      const char* name;
      std::string server;
      std::int64_t max_bytes;
      bool stop;
    };
    // The cap in the second case is one byte under the release size, so the size alone must end
    // it; 1 << 30 is a limit the silent cases never reach.
    const Case cases[] = {
        {"silent", silent.Url(), std::int64_t{1} << 30, false},
        {"over the cap", sound.Url(), release_.size() - 1, false},
        {"stopped", silent.Url(), std::int64_t{1} << 30, true},
    };
    for (const Case& c : cases) {
      // A fresh facility per case; the same local path is reused, which is why each case must
      // leave no file.
      DownloadFacility facility;
      std::atomic<int> last{0};
      DownloadTask task;
      task.url = c.server + "/down/" + EncodeUrlPath("蓝晴雨重庆时时彩计划软件.exe");
      task.local_file = local;
      // One second of too little speed ends the silent case quickly.
      task.low_speed_time_s = 1;
      task.max_bytes = c.max_bytes;
      task.callback = [&](int event, double, const DownloadTask&) {
        // The total-size event is skipped so that last holds only ending events; 0 means none
        // came.
        if (event != kDownloadTotalSize) last = event;
        return 0;
      };
      QVERIFY2(facility.AddDownloadTask(task), c.name);
      if (c.stop) {
        QTRY_VERIFY(facility.Running());
        // Stop must have ended the task by the time it returns, and a stopped task reports no
        // ending event.
        facility.Stop();
        QVERIFY2(!facility.Running(), c.name);
        QCOMPARE(last.load(), 0);
      } else {
        QTRY_VERIFY_WITH_TIMEOUT(last.load() == kDownloadFailed, 30000);
      }
      QVERIFY2(!QFile::exists(QString::fromStdString(local)), c.name);
    }
    // Closes the held sockets before the server is destroyed.
    silent.Release();
  }

  void facilityReportsSizeAndCompletion() {
    FileServer server(served_.path());
    QVERIFY2(server.Ok(), "the file server did not start");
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
    // A second task while the first runs must be refused, unless the first has already ended and
    // reported.
    QVERIFY(!facility.AddDownloadTask(task) || last.load() != 0);
    QTRY_VERIFY_WITH_TIMEOUT(last.load() == kDownloadComplete, 20000);
    // The reported total equals the served size, 3145757 bytes: the 29-byte header plus the
    // padding.
    QCOMPARE(total.load(), static_cast<double>(release_.size()));
    QCOMPARE(facility.GetDownloadedBytes(), static_cast<std::int64_t>(release_.size()));
    QCOMPARE(ReadAll(QString::fromStdString(task.local_file)), release_);

    // The same task reused for a missing file: the server answers not found, and the earlier
    // download at the same path must be gone too.
    task.url = server.Url() + "/down/missing.exe";
    QVERIFY(facility.AddDownloadTask(task));
    QTRY_VERIFY_WITH_TIMEOUT(last.load() == kDownloadFailed, 20000);
    QVERIFY(!QFile::exists(QString::fromStdString(task.local_file)));
  }

  void versionCheckOffersOnlyTheExactText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asked");
    // Only the exact text counts; a line end, a newer version or an empty answer prompts nothing.
    QTest::newRow("exact") << QStringLiteral("2018.04") << true;
    QTest::newRow("line end") << QStringLiteral("2018.04\r\n") << false;
    QTest::newRow("newer") << QStringLiteral("2018.05") << false;
    QTest::newRow("empty") << QString() << false;
  }

  void versionCheckOffersOnlyTheExactText() {
    QFETCH(QString, text);
    QFETCH(bool, asked);
    std::string asked_url;
    ScriptedVersions versions([&](const std::string& url) {
      asked_url = url;
      return text.toStdString();
    });
    ProgramSettings settings;
    // Port 9 is never reached: the scripted source answers every fetch.
    settings.web_server = "http://127.0.0.1:9";
    settings.download_server = "http://127.0.0.1:9";
    // A No answer keeps the download window from opening when the question is asked.
    MessageBoxSeam::QueueAnswer(QMessageBox::No);  // declining opens nothing
    bool done = false;
    CheckForUpdate(nullptr, settings, versions, [&] { done = true; });
    QTRY_VERIFY(done);
    // The version file is web_server plus /cq/gx.txt.
    QCOMPARE(asked_url, std::string("http://127.0.0.1:9/cq/gx.txt"));
    if (asked) {
      QCOMPARE(MessageBoxSeam::Shown().size(), 1u);
      QCOMPARE(MessageBoxSeam::Shown().front().text, QStringLiteral("有新版本确定更新吗？"));
      QCOMPARE(MessageBoxSeam::Shown().front().caption, QStringLiteral("发现新版本"));
    } else {
      QVERIFY(MessageBoxSeam::Shown().empty());
      // the queued answer was not used
      QCOMPARE(lq::ui::ShowMessageBox(nullptr, QStringLiteral("x"), QStringLiteral("y"), MessageIcon::None),
               QMessageBox::No);
    }
    // Whatever the answer, no download window may be showing afterwards.
    for (QWidget* w : QApplication::topLevelWidgets())
      QVERIFY(w->objectName() != QStringLiteral("UpdateDownloadWindow") || !w->isVisible());

    asked_url.clear();
    done = false;
    // Without a web server the callback runs before the call returns, and no fetch is made.
    CheckForUpdate(nullptr, ProgramSettings{}, versions, [&] { done = true; });
    QVERIFY(done);  // no version server: ends at once
    QVERIFY(asked_url.empty());

    // No download server: nothing could be downloaded, so nothing is offered nor asked.
    settings.download_server.clear();
    done = false;
    CheckForUpdate(nullptr, settings, versions, [&] { done = true; });
    QVERIFY(done);
    QVERIFY(asked_url.empty());
  }

  void versionTextComesFromTheWebServer() {
    // The same check as above, with the text read over real HTTP from the served folder.
    Write(served_.path() + QStringLiteral("/cq/gx.txt"), "2018.04");
    FileServer server(served_.path());
    QVERIFY2(server.Ok(), "the file server did not start");
    ProgramSettings settings;
    settings.web_server = server.Url();
    settings.download_server = server.Url();
    MessageBoxSeam::QueueAnswer(QMessageBox::No);
    bool done = false;
    CheckForUpdate(nullptr, settings, HttpVersionSource(), [&] { done = true; });
    QTRY_VERIFY(done);
    QCOMPARE(MessageBoxSeam::Shown().size(), 1u);
    QCOMPARE(MessageBoxSeam::Shown().front().text, QStringLiteral("有新版本确定更新吗？"));
    MessageBoxSeam::ClearShown();
    // The trailing CRLF makes the text inexact, so no question follows.
    Write(served_.path() + QStringLiteral("/cq/gx.txt"), "2018.04\r\n");
    done = false;
    CheckForUpdate(nullptr, settings, HttpVersionSource(), [&] { done = true; });
    QTRY_VERIFY(done);
    QVERIFY(MessageBoxSeam::Shown().empty());
  }

  // The check never holds the window: it returns before the text has come, and a window
  // that goes meanwhile ends it without a question.
  void versionCheckReturnsAtOnceAndEndsWithItsWindow() {
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> fetched{0};
    ScriptedVersions versions([&](const std::string&) {
      std::unique_lock lock(mutex);
      // The fetch blocks until the test releases it, so the check's return cannot wait on it.
      cv.wait(lock, [&] { return release; });
      ++fetched;
      return std::string("2018.04");
    });
    ProgramSettings settings;
    settings.web_server = "http://127.0.0.1:9";
    settings.download_server = "http://127.0.0.1:9";
    auto* owner = new QWidget();
    bool done = false;
    CheckForUpdate(owner, settings, versions, [&] { done = true; });
    // done is still false right after the call: the check runs in the background.
    QVERIFY(!done);
    // The owner is deleted while the fetch is still blocked, so its completion finds no window.
    delete owner;
    {
      std::lock_guard lock(mutex);
      release = true;
    }
    cv.notify_all();
    QTRY_COMPARE(fetched.load(), 1);
    // Waits for the background task, then processes events so any queued completion is delivered
    // before the last checks.
    QVERIFY(ProgramTasks().WaitIdle(std::chrono::seconds(30)));
    QCoreApplication::processEvents();
    QVERIFY(!done);
    QVERIFY(MessageBoxSeam::Shown().empty());
  }
  // A check whose task cannot start (the system has no thread to give) is no check: the
  // start-up steps after it go on at once, and nothing is asked.
  void versionCheckThatCannotStartLetsTheStartUpGoOn() {
    std::atomic<int> fetched{0};
    ScriptedVersions versions([&](const std::string&) {
      ++fetched;
      return std::string("2018.04");
    });
    ProgramSettings settings;
    settings.web_server = "http://127.0.0.1:9";
    settings.download_server = "http://127.0.0.1:9";
    bool done = false;
    {
      // Made with 0, so no task start succeeds; Asked() counts the attempts.
      const lq::test::FailingStarts none_start(0);
      CheckForUpdate(nullptr, settings, versions, [&] { done = true; });
      QCOMPARE(none_start.Asked(), 1);
    }
    // The callback has already run by the time the scope closes, and the scripted fetch never ran.
    QVERIFY(done);
    QCOMPARE(fetched.load(), 0);
    QVERIFY(MessageBoxSeam::Shown().empty());
  }

  // Last (the program is ending after it): the end after an installed update without its hard
  // stop, whose thread cannot start, says so in a box and ends the loops with status 71.
  void endWithoutItsHardStopSaysSoAndEndsWithAFailure() {
    MessageBoxSeam::ClearShown();
    QEventLoop loop;
    int code = -1;
    {
      const lq::test::FailingStarts none_start(0);
      // Uses the environment set by earlier tests; the zero-delay timer makes the end happen
      // inside loop.exec, which returns the exit status.
      QTimer::singleShot(0, &loop, [] { CurrentUpdateEnvironment().end_program(0); });
      code = loop.exec();
      QCOMPARE(none_start.Asked(), 1);
    }
    // 71 is the status this end path exits with when its thread cannot start; ProgramEnding then
    // stays true, which is why this test runs last.
    QCOMPARE(code, 71);
    QVERIFY(lq::ui::ProgramEnding());
    QCOMPARE(MessageBoxSeam::Shown().size(), 1u);
    QCOMPARE(MessageBoxSeam::Shown().front().caption, QStringLiteral("无法启动线程"));
    QVERIFY(MessageBoxSeam::Shown().front().text.startsWith(
        QStringLiteral("系统暂时无法启动线程，本软件无法确保按时退出以完成更新。")));
  }
};

// Creates the QApplication the window tests need; the moc include is required because the Q_OBJECT
// class is defined in this file.
QTEST_MAIN(UpdateWindowTest)
#include "update_window_test.moc"
