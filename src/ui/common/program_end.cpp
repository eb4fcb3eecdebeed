/*
 * Keeps one process-wide atomic flag; the first EndProgram call sets it and leaves the loop, and
 * later calls return at once.
 */
#include "ui/common/program_end.h"

#include <QCoreApplication>
#include <atomic>

namespace lq::ui {

namespace {
std::atomic<bool> g_ending{false};
}  // namespace

bool ProgramEnding() { return g_ending.load(); }

void MarkProgramEnding() { g_ending.store(true); }

void EndProgram(int code) {
  if (g_ending.exchange(true)) return;
  QCoreApplication::exit(code);
}

}  // namespace lq::ui
