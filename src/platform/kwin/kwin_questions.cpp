#include "platform/kwin/kwin_questions.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <cstdint>

#include "platform/kwin_session.h"

namespace lq::platform::kwin {

namespace {
constexpr char kInterface[] = "org.lqplan.KwinQuestions";
// Every question begins so; anything else (a failed call's answer) ends the script's asking.
constexpr char kMark[] = "lq:";
// KWin gives up on a call after 25 s: one without a question gets an empty one well before.
constexpr int kIdleMs = 10000;

// The script: it calls Said with the answer to the question before (none at first), and the
// reply is the next question, which it runs and answers in turn.
std::string ServingScript(const std::string& service, const std::string& path) {
  const std::string call =
      "callDBus(\"" + service + "\", \"" + path + "\", \"" + kInterface + "\", \"Said\", ";
  return std::string(kKwinScriptPrelude) +
         "var lqSaid = \"\";\n"
         "function lqAnswer(text) { lqSaid = String(text); }\n"
         "function lqServe(question) {\n"
         "  if (typeof question !== \"string\" || question.substring(0, 3) !== \"" +
         kMark +
         "\") return;\n"
         "  lqSaid = \"\";\n"
         "  if (question.length > 3) { try { eval(question.substring(3)); } catch (e) { lqSaid = \"\"; } }\n"
         "  " +
         call +
         "lqSaid, lqServe);\n"
         "}\n" +
         call + "\"\", lqServe);\n";
}
}  // namespace

// The program's end of the script's calls, in a thread of its own that runs an event loop (a
// call to an object is handled in the object's thread). The call waiting for its reply is kept
// until there is a question to reply with.
class QuestionLine : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (message.interface() != QLatin1String(kInterface)) return false;
    {
      std::lock_guard lock(mutex_);
      if (awaiting_) {
        answer_ = message.arguments().value(0).toString().toStdString();
        awaiting_ = false;
      }
      ++calls_;
      if (question_) {
        Reply(message, *question_);
        question_.reset();
        awaiting_ = true;
      } else {
        pending_ = message;
        const std::uint64_t call = calls_;
        QTimer::singleShot(kIdleMs, this, [this, call] {
          std::lock_guard idle_lock(mutex_);
          if (pending_ && calls_ == call) {
            Reply(*pending_, "");
            pending_.reset();
          }
        });
      }
    }
    said_.notify_all();
    return true;
  }

  // Puts the question to the script: at once where its call waits, else with its next call.
  void Put(const std::string& script) {
    std::lock_guard lock(mutex_);
    answer_.reset();
    if (pending_) {
      Reply(*pending_, script);
      pending_.reset();
      awaiting_ = true;
    } else {
      question_ = script;
    }
  }
  std::optional<std::string> Answer(std::chrono::steady_clock::time_point deadline,
                                    const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    said_.wait_until(lock, stop, deadline, [this] { return answer_.has_value(); });
    return answer_;
  }
  // Whether the script has called at all by `deadline`: it runs.
  bool Called(std::chrono::steady_clock::time_point deadline, const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    return said_.wait_until(lock, stop, deadline, [this] { return calls_ > 0; });
  }

 private:
  static void Reply(const QDBusMessage& call, const std::string& question) {
    QDBusConnection::sessionBus().send(call.createReply(QString::fromStdString(kMark + question)));
  }

  std::mutex mutex_;
  std::condition_variable_any said_;
  std::optional<QDBusMessage> pending_;
  std::optional<std::string> question_;
  bool awaiting_ = false;  // a question went out: the script's next call brings its answer
  std::optional<std::string> answer_;
  std::uint64_t calls_ = 0;
};

KwinQuestions::KwinQuestions() : thread_(std::make_unique<QThread>()) { thread_->start(); }

KwinQuestions::~KwinQuestions() {
  {
    std::lock_guard lock(asking_);
    Unload();
  }
  thread_->quit();
  thread_->wait();
}

std::optional<std::string> KwinQuestions::Ask(const std::string& script, std::chrono::milliseconds timeout,
                                              std::stop_token stop) {
  std::lock_guard lock(asking_);
  // A script loaded earlier that gives no answer has stopped asking: a new one is asked once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool fresh = tag_.empty();
    if (fresh && !Load(timeout, stop)) return std::nullopt;
    line_->Put(script);
    std::optional<std::string> answer = line_->Answer(std::chrono::steady_clock::now() + timeout, stop);
    if (answer || stop.stop_requested()) return answer;
    Unload();
    if (fresh) return std::nullopt;
  }
  return std::nullopt;
}

bool KwinQuestions::Load(std::chrono::milliseconds timeout, const std::stop_token& stop) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  ++loads_;
  const std::string name = "lqplan_questions_" + std::to_string(::getpid()) + "_" + std::to_string(loads_);
  path_ = "/org/lqplan/" + name;
  line_ = new QuestionLine;
  line_->moveToThread(thread_.get());
  if (!bus.registerVirtualObject(QString::fromStdString(path_), line_)) {
    line_->deleteLater();
    line_ = nullptr;
    return false;
  }
  tag_ = name;
  // KWin reads the file as it runs the script: it lives until the script called.
  file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/lqplan_kwin_XXXXXX.js"));
  if (!file_->open()) {
    Unload();
    return false;
  }
  file_->write(ServingScript(bus.baseService().toStdString(), path_).c_str());
  file_->flush();
  if (!LoadKwinScript(file_->fileName().toStdString(), tag_) ||
      !line_->Called(std::chrono::steady_clock::now() + timeout, stop)) {
    Unload();
    return false;
  }
  file_.reset();
  return true;
}

void KwinQuestions::Unload() {
  if (!tag_.empty()) UnloadKwinScript(tag_);
  if (line_ != nullptr) {
    QDBusConnection::sessionBus().unregisterObject(QString::fromStdString(path_));
    line_->deleteLater();
    line_ = nullptr;
  }
  tag_.clear();
  file_.reset();
}

}  // namespace lq::platform::kwin
