#include "platform/kwin/kwin_native.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <algorithm>

#include "platform/kwin/kwin_chat_desktop.h"
#include "platform/kwin/kwin_questions.h"
#include "platform/kwin/kwin_windows.h"
#include "platform/kwin_session.h"
#include "platform/native/native_desktop.h"

namespace lq::platform::kwin {

namespace {
constexpr int kScriptingWaitMs = 3000;

// Whether KWin offers scripting on the session bus (org.kde.kwin.Scripting at /Scripting). Asked,
// not tried: the answer of a script comes through this program's own bus connection, which
// handles no call before the program's event loop runs, as at the start.
bool KwinScripting() {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
      QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kScriptingWaitMs);
  return reply.type() == QDBusMessage::ReplyMessage &&
         reply.arguments().value(0).toString().contains(QStringLiteral("\"org.kde.kwin.Scripting\""));
}

// KWin's windows, asked now; nullopt when KWin did not answer.
std::optional<KwinWindows> AskKwinWindows(KwinQuestions& questions) {
  const std::optional<std::string> answer =
      questions.Ask(kListWindowsScript, std::chrono::milliseconds(kScriptingWaitMs), {});
  if (!answer) return std::nullopt;
  return ParseKwinWindows(*answer);
}
}  // namespace

DesktopLack KwinLack(const KwinMeans& means) {
  if (!means.scripting) return DesktopLack::NoKwinScripting;
  if (!means.globals.seat || !means.globals.fake_input) return DesktopLack::NoFakeInput;
  if (!means.globals.data_control) return DesktopLack::NoDataControl;
  return DesktopLack::Reachable;
}

bool AddNativeWindows(std::unique_ptr<ChatDesktop>& windows, std::unique_ptr<ChatClipboard>& clipboard,
                      DesktopLack& native_lack) {
  if (!KwinRunning()) return false;
  std::unique_ptr<native::WaylandLink> link = native::WaylandLink::Connect();
  if (!link) return false;
  KwinMeans means;
  means.scripting = KwinScripting();
  means.globals = link->Globals();
  // One script answers every question of the program's run.
  auto questions = std::make_shared<KwinQuestions>();
  // KWin hands an X text over to Wayland while an Xwayland window is in front.
  auto x_window_in_front = [questions] {
    const std::optional<KwinWindows> now = AskKwinWindows(*questions);
    return now && std::any_of(now->windows.begin(), now->windows.end(), [&](const KwinWindow& window) {
             return window.id == now->active && !window.Native();
           });
  };
  native_lack = KwinLack(means);
  return native::InstallNativeDesktop(
      windows, clipboard, native_lack, std::move(link), x_window_in_front,
      [questions](std::unique_ptr<ChatDesktop> x, bool x_present, std::shared_ptr<native::NativeSide> side) {
        return std::make_unique<KwinNativeDesktop>(std::move(x), x_present, std::move(side), questions);
      });
}

}  // namespace lq::platform::kwin
