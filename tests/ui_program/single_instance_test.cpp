// The single-instance lock's folder and socket, as another user on the machine or a broken peer
// meets them: a runtime folder that is not the user's own is never used, and a line that never
// ends does not stay in the program's memory.
#include "app/single_instance.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

using lq::app::SingleInstance;

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(dir_.isValid()); }
  void cleanup() { qunsetenv("XDG_RUNTIME_DIR"); }

  // $XDG_RUNTIME_DIR/lqplan holds the lock only when it is a real folder of the user's own with
  // mode 0700; otherwise the settings folder does.
  void RuntimeFolderOnlyWhenItIsTheUsersOwn() {
    struct Case {
      const char* name;
      std::function<bool(const QString& folder)> make;  // makes <runtime>/lqplan, or leaves it missing
      bool used;
    };
    const uid_t other = OtherUser();
    const std::vector<Case> cases = {
        {"missing: made 0700 and used", [](const QString&) { return true; }, true},
        {"the user's own, 0700", [](const QString& f) { return MakeFolder(f, 0700); }, true},
        {"the user's own, 0755", [](const QString& f) { return MakeFolder(f, 0755); }, false},
        {"the user's own, 0770", [](const QString& f) { return MakeFolder(f, 0770); }, false},
        {"a symbolic link to a 0700 folder of the user's",
         [this](const QString& f) {
           const QString target = dir_.filePath(QStringLiteral("elsewhere"));
           return MakeFolder(target, 0700) && QFile::link(target, f);
         },
         false},
        {"another user's 0700 folder",
         [other](const QString& f) {
           return other != 0 && MakeFolder(f, 0700) &&
                  ::chown(QFile::encodeName(f).constData(), other, 0) == 0;
         },
         false},
        {"a file", [](const QString& f) { return QFile(f).open(QIODevice::WriteOnly); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
      const QString runtime = dir_.filePath(QStringLiteral("runtime%1").arg(++n));
      QVERIFY(QDir().mkpath(runtime));
      const QString folder = QDir(runtime).filePath(QStringLiteral("lqplan"));
      if (QByteArray(c.name).startsWith("another") && ::geteuid() != 0) continue;  // chown needs root
      QVERIFY2(c.make(folder), c.name);
      qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
      const QString fallback = dir_.filePath(QStringLiteral("settings"));
      QCOMPARE(SingleInstance::RuntimeFolder(fallback), c.used ? folder : fallback);
    }
    // Without the variable, or naming no folder: the settings folder.
    qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(SingleInstance::RuntimeFolder(QStringLiteral("/s")), QStringLiteral("/s"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.filePath(QStringLiteral("none"))));
    QCOMPARE(SingleInstance::RuntimeFolder(QStringLiteral("/s")), QStringLiteral("/s"));
  }

  // A peer that sends a line without end is disconnected and its bytes dropped; a later start's
  // request still brings the window to the front.
  void AnEndlessLineIsDroppedAndThePeerDisconnected() {
    const auto instance =
        SingleInstance::Claim(dir_.filePath(QStringLiteral("data")), dir_.filePath(QStringLiteral("run")));
    QVERIFY(instance->First());
    int shown = 0;
    instance->ListenForLaterStarts([&shown] { ++shown; });
    const int fd = Connect(instance->SocketPath());
    QVERIFY(fd >= 0);
    // 50 MB without a line end, sent while the program reads; the peer is dropped long before.
    const std::vector<char> chunk(1 << 20, 'x');
    bool dropped = false;
    for (int mb = 0; mb < 50 && !dropped; ++mb) {
      std::size_t sent = 0;
      while (sent < chunk.size() && !dropped) {
        const ssize_t n = ::send(fd, chunk.data() + sent, chunk.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
          sent += static_cast<std::size_t>(n);
        } else if (errno == EAGAIN) {
          // The program's turn to read: its socket has bytes waiting, so its notifier fires.
          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
          dropped = true;  // EPIPE or ECONNRESET: the program closed its end
        }
      }
    }
    QVERIFY2(dropped, "the peer was not disconnected after 50 MB without a line end");
    ::close(fd);
    QCOMPARE(shown, 0);
    // A later start's request is still answered.
    const int later = Connect(instance->SocketPath());
    QVERIFY(later >= 0);
    QCOMPARE(::send(later, "show\n", 5, MSG_NOSIGNAL), ssize_t{5});
    QTRY_COMPARE_WITH_TIMEOUT(shown, 1, 60000);
    ::close(later);
  }

 private:
  static bool MakeFolder(const QString& folder, mode_t mode) {
    const QByteArray path = QFile::encodeName(folder);
    return ::mkdir(path.constData(), 0700) == 0 && ::chmod(path.constData(), mode) == 0;
  }
  static uid_t OtherUser() {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr && nobody->pw_uid != ::geteuid() ? nobody->pw_uid : 0;
  }
  static int Connect(const QString& socket_path) {
    const QByteArray path = QFile::encodeName(socket_path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
  }

  QTemporaryDir dir_;
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
