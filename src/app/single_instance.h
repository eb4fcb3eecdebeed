#pragma once
// One running copy per user and data folder. The first start takes a lock in the user's
// runtime folder ($XDG_RUNTIME_DIR/lqplan, or the settings folder when there is none) and
// listens on a local socket beside it; a later start finds the lock taken, asks the running
// copy through the socket to bring its window to the front, and ends. A lock left by a copy
// that crashed is stale (its process is gone) and is taken over. The lock's name comes from
// the copy's data folder, so a portable copy in another folder runs beside an installed one.
// A request is one short line; a peer that sends a longer one is disconnected.
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;
class QObject;

namespace lq::app {

class SingleInstance {
 public:
  ~SingleInstance();

  // Takes the lock for `data_folder`, with its files under `runtime_folder`. No application
  // object needed.
  static std::unique_ptr<SingleInstance> Claim(const QString& data_folder, const QString& runtime_folder);

  // Whether this start is the one to run (it holds the lock, or no lock could be made at all).
  bool First() const { return first_; }

  // A later start: asks the running copy to show its window; true when it answered.
  bool AskRunningCopyToShow() const;

  // The first start, once the application object exists: later starts' requests call `show`
  // on the main thread.
  void ListenForLaterStarts(std::function<void()> show);

  // The folder the lock goes in: $XDG_RUNTIME_DIR/lqplan (made when missing) when the variable
  // names a folder and that one is a real folder (no symbolic link) of the user's own with mode
  // 0700; otherwise `fallback`.
  static QString RuntimeFolder(const QString& fallback);

  const QString& SocketPath() const { return socket_path_; }

 private:
  SingleInstance() = default;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  QString socket_path_;
  bool first_ = true;
};

// A later start's end: asks the running copy to show its window and says so on the terminal.
// The exit status: 0 when the running copy answered, 1 when it did not.
int HandOverToRunningCopy(const SingleInstance& instance);

}  // namespace lq::app
