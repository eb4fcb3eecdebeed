// lqplan-atspi-reader: reads other programs' focused objects over the accessibility bus for the
// program, in a process of its own. libatspi attaches its connections to GLib's default main
// context; here nothing else iterates that context, and a read that hangs inside the library
// is ended by the program with this process.
//
// Requests come on standard input, one a line, and each is answered by one line on standard
// output (platform/atspi/focused_input_line.h). Between requests the bus's own messages are
// taken in. The process ends when its standard input does: the program's end closes it.
#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/atspi/atspi_read.h"
#include "platform/atspi/focused_input_line.h"

namespace {

struct Input {
  std::string pending;  // what came and is not yet a whole line
  bool ended = false;
};

// Takes in what standard input holds now. Called by the context's loop, also from within a read
// (libatspi iterates the context while it waits): it only gathers, it never reads the bus.
gboolean OnInput(gint fd, GIOCondition /*condition*/, gpointer data) {
  auto* input = static_cast<Input*>(data);
  char buffer[4096];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) {
    input->pending.append(buffer, static_cast<std::size_t>(got));
    return G_SOURCE_CONTINUE;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return G_SOURCE_CONTINUE;
  input->ended = true;
  return G_SOURCE_REMOVE;
}

bool WriteAll(const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

int main() {
  // The bus library ends the process on a call it finds malformed; libatspi's main-loop glue
  // makes one when a watch of a connection to a program is freed just before its turn (a chat
  // that stops answering mid-read). It warns instead: the read goes on to its answer.
  ::setenv("DBUS_FATAL_WARNINGS", "0", 0);
  // The program gone, an answer is written to no one: the write fails, the process ends.
  std::signal(SIGPIPE, SIG_IGN);
  const bool on_bus = lq::platform::ConnectToAccessibilityBus();
  Input input;
  g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput, &input);
  for (;;) {
    for (std::size_t end; (end = input.pending.find('\n')) != std::string::npos;) {
      const std::string line = input.pending.substr(0, end);
      input.pending.erase(0, end + 1);
      lq::platform::InputView view;
      if (const auto request = lq::platform::ParseRequestLine(line); request && on_bus)
        view = lq::platform::ReadFocusedObject(request->process, request->limit);
      if (!WriteAll(lq::platform::AnswerLine(view) + '\n')) return 0;
    }
    if (input.ended) return 0;
    // Waits for a request, taking in the bus's messages meanwhile.
    g_main_context_iteration(nullptr, TRUE);
  }
}
