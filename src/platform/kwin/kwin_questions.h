#pragma once
// Questions to KWin through one script of the program's kept loaded for its run: the script asks
// the program for its next question over D-Bus (a call the program answers once it has one),
// runs it in KWin and brings the answer with its next call. A question costs one exchange on
// the bus, where a script loaded for it costs several, and KWin a script engine of its own each
// time. Each question is still asked of KWin when it is put: nothing is answered from memory.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

class QThread;
class QTemporaryFile;

namespace lq::platform::kwin {

class QuestionLine;

class KwinQuestions {
 public:
  KwinQuestions();
  ~KwinQuestions();
  KwinQuestions(const KwinQuestions&) = delete;
  KwinQuestions& operator=(const KwinQuestions&) = delete;

  // Runs `script` (KWin's JavaScript, which gets the prelude of every script of the program's
  // and calls lqAnswer(text) once) in KWin, and gives its answer; nullopt when KWin took no
  // script, gave no answer within `timeout`, or `stop` was requested. The script is loaded the
  // first time, and again whenever KWin stopped asking (KWin restarted, the script ended).
  std::optional<std::string> Ask(const std::string& script, std::chrono::milliseconds timeout,
                                 std::stop_token stop);

 private:
  bool Load(std::chrono::milliseconds timeout, const std::stop_token& stop);
  void Unload();

  std::mutex asking_;  // one question at a time
  std::unique_ptr<QThread> thread_;
  QuestionLine* line_ = nullptr;  // lives in thread_
  std::unique_ptr<QTemporaryFile> file_;
  std::string tag_;   // the script's name in KWin; "" while none is loaded
  std::string path_;  // the object the script calls
  int loads_ = 0;
};

}  // namespace lq::platform::kwin
