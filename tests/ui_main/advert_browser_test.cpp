// The advert panel's two browser boxes, with the real browser engine on a real X server:
// they fetch their two pages from the maker's server, and nothing when no server is set.
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineView>
#include <mutex>

#include "window_fixture.h"

using namespace lq;
using namespace lq::ui;

namespace {

// A small page server on 127.0.0.1 that records the paths asked for.
class PageServer : public QObject {
 public:
  // The handler is connected before listening starts. Each connection's bytes pile up per socket
  // until a blank line ends the headers. The second space-separated token of the request line is
  // then taken as the path: "GET /jh/login.htm HTTP/1.1" gives "/jh/login.htm".
  PageServer() {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      // Takes every pending connection, not just one per signal.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // The socket is the context object, so this handler goes away with the socket.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // readyRead can bring only part of the headers, so the bytes are kept per socket and
          // joined with what came before.
          buffer_[socket] += socket->readAll();
          const QByteArray request = buffer_[socket];
          // Headers not finished yet: wait for the next readyRead.
          if (!request.contains("\r\n\r\n")) return;
          // value(1) gives an empty array when the request line has no space, so such a request
          // records an empty path.
          const QByteArray path = request.split(' ').value(1);
          paths_ << QString::fromLatin1(path);
          // The title "page <path>" is what the browser boxes are later compared against.
          const QByteArray body =
              "<html><head><title>page " + path + "</title></head><body>" + path + "</body></html>";
          // Content-Length and Connection: close tell the browser where the page ends.
          socket->write(
              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
              QByteArray::number(body.size()) + "\r\n\r\n" + body);
          // The socket closes once the written reply has gone out; its disconnected signal then
          // deletes it.
          socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    // Port 0 lets the system pick a free port. Port() reads 0 if listening failed, which the test
    // checks first.
    server_.listen(QHostAddress::LocalHost, 0);
  }
  quint16 Port() const { return server_.serverPort(); }
  // Every request is recorded in arrival order, repeats included.
  QStringList Paths() const { return paths_; }

 private:
  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> buffer_;
  QStringList paths_;
};

// The names of this process's child processes, read from /proc.
QStringList ChildProcessNames() {
  // Entries whose stat file cannot be opened, such as non-process names in /proc, are skipped.
  QStringList names;
  const QString self = QString::number(QCoreApplication::applicationPid());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString line = QString::fromLatin1(stat.readAll());
    // The name in stat sits in parentheses and may itself hold spaces or ')', so the last ')'
    // marks its end. From close + 2 the fields are state and then parent pid: "1234
    // (QtWebEngineProc) S 1000 ..." gives fields[1] = "1000".
    const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
    if (close < 0) continue;
    const QStringList fields = line.mid(close + 2).split(QLatin1Char(' '));
    // Keeps only processes whose parent is this test process.
    if (fields.size() > 1 && fields[1] == self)
      names << line.mid(line.indexOf(QLatin1Char('(')) + 1, close - line.indexOf(QLatin1Char('(')) - 1);
  }
  return names;
}

}  // namespace

class AdvertBrowserTest : public QObject {
  Q_OBJECT
  test::WindowFixture f;

 private slots:
  void cleanup() { f.Close(); }

  void noServerMeansPlainPanesAndNoBrowserProcess() {
    f.Open({});
    // Looked up as plain QWidget so the panes are found whatever kind of widget they are.
    auto* left = f.Find<QWidget>(QStringLiteral("浏览框_广告"));
    auto* right = f.Find<QWidget>(QStringLiteral("浏览框_广告1"));
    QVERIFY(left && right);
    QTRY_VERIFY(left->isVisible() && right->isVisible());
    // No web view anywhere under the window when no server is set.
    QVERIFY(f.window->findChildren<QWebEngineView*>().isEmpty());
    for (QWidget* pane : {left, right}) {
      QVERIFY(pane->height() >= 100);
      QVERIFY(pane->width() >= 400);
      QVERIFY(pane->property("address").toString().isEmpty());
    }
    // Runs first in this program, so no earlier browser box has started the engine.
    QCOMPARE(ChildProcessNames().filter(QStringLiteral("QtWebEngine")), QStringList{});
  }

  void boxesShowTheTwoPagesOfTheServer() {
    PageServer server;
    QVERIFY(server.Port() != 0);
    ProgramSettings settings;
    settings.web_server = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    f.Open(settings);
    auto* left = f.Find<QWebEngineView>(QStringLiteral("浏览框_广告"));
    auto* right = f.Find<QWebEngineView>(QStringLiteral("浏览框_广告1"));
    QVERIFY(left && right);
    // The long timeout gives the engine's own process time to start and load the page.
    QTRY_COMPARE_WITH_TIMEOUT(left->title(), QStringLiteral("page /jh/login.htm"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(right->title(), QStringLiteral("page /jh/index.htm"), 30000);
    QStringList paths = server.Paths();
    // A browser may also ask for the site icon; only the two pages matter. Sorting drops the order
    // in which the two boxes happened to load.
    paths.removeAll(QStringLiteral("/favicon.ico"));
    paths.sort();
    QCOMPARE(paths, test::UL({"/jh/index.htm", "/jh/login.htm"}));
  }
};

int main(int argc, char** argv) {
  // Qt WebEngine needs shared OpenGL contexts, and this attribute must be set before the
  // QApplication exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  AdvertBrowserTest test;
  // qExec runs the private slots in declaration order, which the first test's check on child
  // processes relies on.
  return QTest::qExec(&test, argc, argv);
}
#include "advert_browser_test.moc"
