#include "ui/common/thread_start_failure.h"

#include <cstdio>

#include "ui/common/message_box.h"

namespace lq::ui {

void TellThreadStartFailure(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toUtf8().constData());
  std::fflush(stderr);
  ShowMessageBox(nullptr, text, QString::fromUtf8(kThreadStartFailedCaption), MessageIcon::Critical);
}

}  // namespace lq::ui
