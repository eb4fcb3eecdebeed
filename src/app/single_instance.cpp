#include "app/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "ui/common/program_files.h"
#include "ui/common/user_language.h"

namespace lq::app {

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kShownAnswer[] = "shown\n";
// The longest line a later start sends; a peer that sends more without a line end is dropped.
constexpr qint64 kLongestRequest = 256;

// Waits up to `ms` for `fd` to be ready for `events`.
bool Ready(int fd, short events, int ms) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, ms) > 0;
}

// While it lives, files and sockets are made readable and writable by their owner only.
class OwnerOnlyMask {
 public:
  OwnerOnlyMask() : old_(::umask(0177)) {}
  ~OwnerOnlyMask() { ::umask(old_); }
  OwnerOnlyMask(const OwnerOnlyMask&) = delete;
  OwnerOnlyMask& operator=(const OwnerOnlyMask&) = delete;

 private:
  mode_t old_;
};

}  // namespace

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

QString SingleInstance::RuntimeFolder(const QString& fallback) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty() || !QFileInfo(runtime).isDir()) return fallback;
  const QString folder = QDir(runtime).filePath(QStringLiteral("lqplan"));
  const QByteArray path = QFile::encodeName(folder);
  ::mkdir(path.constData(), 0700);  // made unless it is there already
  // Only a folder of the user's own that no one else can enter holds the lock and the socket:
  // one another user made there first (a shared runtime folder such as /tmp), or a symbolic
  // link, would let that user take them away.
  struct stat made {};
  if (::lstat(path.constData(), &made) != 0 || !S_ISDIR(made.st_mode) || made.st_uid != ::geteuid() ||
      (made.st_mode & 07777) != 0700)
    return fallback;
  return folder;
}

std::unique_ptr<SingleInstance> SingleInstance::Claim(const QString& data_folder,
                                                      const QString& runtime_folder) {
  std::unique_ptr<SingleInstance> instance(new SingleInstance());
  const QString canonical = QFileInfo(data_folder).absoluteFilePath();
  const QString key = QString::fromLatin1(
      QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256).toHex().left(16));
  if (!ui::PrepareFolder(runtime_folder)) return instance;  // no lock possible: this copy runs
  const QDir folder(runtime_folder);
  instance->socket_path_ = folder.filePath(QStringLiteral("copy-%1.socket").arg(key));
  instance->lock_ = std::make_unique<QLockFile>(folder.filePath(QStringLiteral("copy-%1.lock").arg(key)));
  // Only a lock whose process is gone is stale, however old it is.
  instance->lock_->setStaleLockTime(0);
  const OwnerOnlyMask owner_only;
  if (instance->lock_->tryLock(0)) return instance;
  if (instance->lock_->error() == QLockFile::LockFailedError) {
    instance->first_ = false;
  }  // otherwise the lock file cannot be made there: this copy runs without one
  return instance;
}

bool SingleInstance::AskRunningCopyToShow() const {
  const QByteArray path = QFile::encodeName(socket_path_);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  // The running copy may be starting still: it listens once its application object exists.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      bool answered = ::send(fd, kShowRequest, sizeof kShowRequest - 1, MSG_NOSIGNAL) > 0;
      char answer[16] = {};
      answered = answered && Ready(fd, POLLIN, 10000) && ::recv(fd, answer, sizeof answer - 1, 0) > 0 &&
                 std::strcmp(answer, kShownAnswer) == 0;
      ::close(fd);
      return answered;
    }
    ::close(fd);
    Ready(-1, 0, 100);  // not listening yet: try again shortly
  }
  return false;
}

void SingleInstance::ListenForLaterStarts(std::function<void()> show) {
  if (!first_ || !lock_ || socket_path_.isEmpty()) return;
  server_ = std::make_unique<QLocalServer>();
  QLocalServer::removeServer(socket_path_);  // one a crashed copy left; the lock is ours
  const OwnerOnlyMask owner_only;            // the socket 0600, in a folder only the user enters
  if (!server_->listen(socket_path_)) return;
  QLocalServer* server = server_.get();
  QObject::connect(server, &QLocalServer::newConnection, server, [server, show = std::move(show)] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, show] {
        if (!socket->canReadLine()) {
          if (socket->bytesAvailable() > kLongestRequest) socket->abort();
          return;
        }
        if (socket->readLine() != QByteArray(kShowRequest)) {
          socket->disconnectFromServer();
          return;
        }
        if (show) show();
        socket->write(kShownAnswer);
        socket->flush();
        socket->disconnectFromServer();
      });
    }
  });
}

int HandOverToRunningCopy(const SingleInstance& instance) {
  const bool shown = instance.AskRunningCopyToShow();
  const bool chinese = ui::UserReadsChinese();
  const char* text =
      shown
          ? (chinese ? "lqplan: 本程序已在运行，已把它的窗口调到最前面。\n"
                     : "lqplan: the program is running already; its window has been brought to the front.\n")
          : (chinese ? "lqplan: 本程序已在运行，但它没有回应；请在任务栏中找到它的窗口。\n"
                     : "lqplan: the program is running already but did not answer; look for its window.\n");
  std::fputs(text, stderr);
  return shown ? 0 : 1;
}

}  // namespace lq::app
