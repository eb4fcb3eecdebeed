/*
 * Sends the loss of Qt's X connections to the program's shared end: Qt's Xlib display is watched,
 * and a chained Qt message handler spots Qt's broken-connection message.
 */
#include "app/x_server_loss.h"

#include <QGuiApplication>
#include <QString>
#include <cstdio>

#include "platform/x11_connection_loss.h"

namespace lq::app {

namespace {

QtMessageHandler g_previous_handler = nullptr;

// Qt tells of its broken connection in this message just before it ends the process.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Debug and info messages are skipped; only warnings or worse with this prefix end the program,
  // and they are passed on first.
  if (type != QtDebugMsg && type != QtInfoMsg &&
      message.startsWith(QLatin1String("The X11 connection broke")))
    platform::EndForLostXServer("Qt");
  if (g_previous_handler) {
    g_previous_handler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(message));
  }
}

}  // namespace

void EndProgramWhenXServerGoes(QGuiApplication& app) {
  platform::EndWhenXServerGoes({});
  if (auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>())
    platform::WatchXConnection(x11->display());
  g_previous_handler = qInstallMessageHandler(&OnQtMessage);
}

}  // namespace lq::app
