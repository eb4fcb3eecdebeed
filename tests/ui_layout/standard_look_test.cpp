// The standard parts of the windows: Qt's own buttons and dialogs in Chinese, message boxes
// that show their whole caption with only a close button, and the best-formula list.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QtEndian>

#include "ui/common/message_box.h"
#include "ui/common/qt_translations.h"
#include "ui/search/best_formula_window.h"

using namespace lq::ui;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// A small translation file in Qt's binary format, holding the given messages.
struct Message {
  QByteArray context;
  QByteArray source;
  QString translation;
};

// Each byte is shifted in four bits at a time, and whenever the top four bits fill up they are
// folded back into bits 4 to 7 and cleared, so the hash stays within 28 bits; a result of 0
// becomes 1. For "OK": 'O' gives 0x4F, then 'K' gives 0x4F0 + 0x4B = 0x53B.
quint32 ElfHash(const QByteArray& text) {
  quint32 h = 0;
  for (const char c : text) {
    h = (h << 4) + static_cast<uchar>(c);
    if (const quint32 g = h & 0xf0000000u; g != 0) {
      h ^= g >> 24;
      h &= ~g;
    }
  }
  return h == 0 ? 1 : h;
}

// Each message becomes one record of tagged fields, each tag byte followed by a 4-byte big-endian
// length and the bytes themselves. The file is the fixed 16-byte header, a table of (hash of
// source, record offset) pairs, then the records.
QByteArray TranslationFile(const QList<Message>& messages) {
  auto u32 = [](quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
  };
  QByteArray data;
  QList<QPair<quint32, quint32>> offsets;
  for (const Message& m : messages) {
    offsets.append({ElfHash(m.source), static_cast<quint32>(data.size())});
    // The translation is stored as big-endian UTF-16, two bytes per code unit, so "确定" takes 4
    // bytes.
    QByteArray utf16(m.translation.size() * 2, '\0');
    qToBigEndian<char16_t>(m.translation.utf16(), m.translation.size(), utf16.data());
    data += char(3) + u32(utf16.size()) + utf16;          // translation
    data += char(6) + u32(m.source.size()) + m.source;    // source text
    data += char(7) + u32(m.context.size()) + m.context;  // context
    data += char(1);                                      // end
  }
  // The pairs are sorted by hash, and equal hashes by offset, so the table is written in hash
  // order whatever order the messages came in.
  std::sort(offsets.begin(), offsets.end());
  QByteArray hashes;
  for (const auto& [hash, offset] : offsets) hashes += u32(hash) + u32(offset);
  const uchar magic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                           0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
  QByteArray file(reinterpret_cast<const char*>(magic), 16);
  file += char(0x42) + u32(hashes.size()) + hashes;
  file += char(0x69) + u32(data.size()) + data;
  return file;
}

// findChildren searches the whole tree, so buttons nested inside a dialog's layouts count too.
QStringList ButtonTexts(QWidget* widget) {
  QStringList texts;
  for (const QPushButton* b : widget->findChildren<QPushButton*>()) texts << b->text();
  return texts;
}

// Only translators that are children of the application object are found and removed here; each is
// deleted after removal.
void RemoveQtTranslations() {
  for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
}

}  // namespace

class StandardLookTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after every test slot, so a translation installed by one test cannot change the button
  // texts another test expects.
  void cleanup() { RemoveQtTranslations(); }

  // Writes a translation file named as the loader looks for it into a fresh folder. The standard
  // buttons take their texts from the QPlatformTheme context and the dialog's Open button from
  // QFileDialog.
  void standardButtonsAndFileDialogReadChinese() {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("qtbase_zh_CN.qm")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TranslationFile({
        {"QPlatformTheme", "OK", U("确定")},
        {"QPlatformTheme", "Cancel", U("取消")},
        {"QPlatformTheme", "&Yes", U("是(&Y)")},
        {"QPlatformTheme", "&No", U("否(&N)")},
        {"QFileDialog", "&Open", U("打开(&O)")},
    }));
    file.close();

    QVERIFY(InstallQtTranslations(*qApp, folder.path()));
    QMessageBox question(QMessageBox::Question, U("关闭软件"), U("您确定关闭程序？"),
                         QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(question.button(QMessageBox::Yes)->text(), U("是(&Y)"));
    QCOMPARE(question.button(QMessageBox::No)->text(), U("否(&N)"));
    QMessageBox box(QMessageBox::Information, U("信息："), U("复制成功！"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), U("确定"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), U("取消"));

    QFileDialog dialog(nullptr, QString(), folder.path());
    // Without this a platform dialog might be shown, and it has no QPushButton children for
    // ButtonTexts to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // On failure the message lists every button text that was found.
    QVERIFY2(ButtonTexts(&dialog).contains(U("打开(&O)")), qPrintable(ButtonTexts(&dialog).join(u',')));
    QVERIFY2(ButtonTexts(&dialog).contains(U("取消")), qPrintable(ButtonTexts(&dialog).join(u',')));
  }

  void missingTranslationsLeaveEnglish() {
    QTemporaryDir empty;
    // An empty folder and a folder that does not exist both make the loader report failure.
    QVERIFY(!InstallQtTranslations(*qApp, empty.path()));
    QVERIFY(!InstallQtTranslations(*qApp, empty.filePath(QStringLiteral("no such folder"))));
    // A damaged file is refused the same way.
    QFile file(empty.filePath(QStringLiteral("qtbase_zh_CN.qm")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a translation file");
    file.close();
    QVERIFY(!InstallQtTranslations(*qApp, empty.path()));
    QMessageBox box(QMessageBox::Question, U("关闭软件"), U("您确定关闭程序？"),
                    QMessageBox::Yes | QMessageBox::No);
    // With nothing installed the button keeps Qt's English text, mnemonic included.
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
  }

  // With the distribution's translations installed, the program's own loader finds them.
  void installedTranslationsAreFound() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The test is skipped rather than failed where the translations are missing.
    if (!QFile::exists(folder + QStringLiteral("/qtbase_zh_CN.qm")))
      QSKIP("Qt's Chinese translations are not installed on this machine");
    QVERIFY(InstallQtTranslations(*qApp));
    QMessageBox box(QMessageBox::Question, U("关闭软件"), U("您确定关闭程序？"),
                    QMessageBox::Yes | QMessageBox::No);
    // Only the leading character is checked, so the installed file's exact mnemonic form does not
    // matter.
    QVERIFY(box.button(QMessageBox::Yes)->text().startsWith(U("是")));
  }

  void messageBoxShowsItsWholeCaptionWithOnlyAClose() {
    const QString caption = U("这是一个相当长的消息框标题文字");
    QMessageBox box(QMessageBox::Information, caption, U("好"), QMessageBox::Ok);
    PrepareMessageBox(box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const Qt::WindowFlags flags = box.windowFlags();
    // The flags are read after the box is shown, so what is checked is the box as it appears on
    // screen.
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // The box is at least as wide as the room its caption needs, and that room is wider than the
    // caption text alone.
    QVERIFY(box.width() >= CaptionRoomWidth(caption));
    QVERIFY(CaptionRoomWidth(caption) > box.fontMetrics().horizontalAdvance(caption));
  }

  // The program keeps no record of the boxes it shows; a test gets them while it holds a
  // recorder (or has the seam answer them).
  void shownBoxesAreRecordedOnlyForATest() {
    // Clears any records left by earlier tests so the emptiness checks below start from nothing.
    MessageBoxSeam::ClearShown();
    const auto show_real_box = [](const char* text) {
      // The timer fires every 10 ms while the box's modal loop runs and ends whichever modal box
      // is active. Being local, it stops once ShowMessageBox returns.
      QTimer closer;  // answers the box once it is up
      QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
          box->done(QMessageBox::Ok);
      });
      closer.start(10);
      return ShowMessageBox(nullptr, U(text), U("提示"), MessageIcon::Information);
    };
    QCOMPARE(show_real_box("一"), QMessageBox::Ok);
    // With no recorder alive, showing a real box leaves no record.
    QVERIFY(MessageBoxSeam::Shown().empty());
    {
      MessageBoxRecorder recorder;
      QCOMPARE(show_real_box("二"), QMessageBox::Ok);
      QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
      QCOMPARE(MessageBoxSeam::Shown().front().text, U("二"));
      QCOMPARE(MessageBoxSeam::Shown().front().caption, U("提示"));
    }
    QVERIFY(MessageBoxSeam::Shown().empty());  // the records went with the recorder
    // The queued answer is returned without a box being shown, and as the next check shows, it is
    // recorded even with no recorder alive.
    MessageBoxSeam::QueueAnswer(QMessageBox::No);
    QCOMPARE(
        ShowMessageBox(nullptr, U("三"), U("问"), MessageIcon::Question, QMessageBox::Yes | QMessageBox::No),
        QMessageBox::No);
    QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});  // answered by the seam: recorded
    // Clears the seam's record so it does not carry over into later tests.
    MessageBoxSeam::ClearShown();
  }

  void bestFormulaListShowsWholeRowsAndFollowsTheWindow() {
    const std::string long_formula = "(A+B)*(C-D)/(E+F)^G+H*J-L*M+N";
    std::string result;
    // 40 result lines, each a formula followed by three values and a CRLF line end.
    for (int i = 0; i < 40; ++i) result += long_formula + " 30 10 100.00%\r\n";
    BestFormulaWindow* w = OpenBestFormulaWindow("", "个位定位", nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QRect start = w->geometry();
    // Its return value is ignored. The rows land in the window from the first call, as w's 40-row
    // table shows.
    OpenBestFormulaWindow(result, "个位定位", nullptr);
    QTableWidget* table = w->Table();
    QCOMPARE(table->rowCount(), 40);
    QCOMPARE(w->geometry(), start);  // filling the list moves and sizes nothing

    const QFontMetrics fm = table->fontMetrics();
    QVERIFY(!table->wordWrap());
    // No row may be taller than two text lines, which with word wrap off means each row shows on a
    // single line.
    for (int r = 0; r < table->rowCount(); ++r) QVERIFY(table->rowHeight(r) < 2 * fm.height());
    QVERIFY(table->columnWidth(0) >= fm.horizontalAdvance(QString::fromStdString(long_formula)));
    // Columns 1 to 3 are narrower than the formula column, yet each is still wide enough for its
    // row-0 text.
    for (int c = 1; c < 4; ++c) {
      QVERIFY(table->columnWidth(0) > table->columnWidth(c));
      QVERIFY(table->columnWidth(c) >= fm.horizontalAdvance(table->item(0, c)->text()));
    }
    QVERIFY(table->viewport()->height() >= 5 * table->rowHeight(0));

    // The list takes the window's whole area, at any size.
    for (const QSize size : {QSize(640, 480), QSize(300, 200)}) {
      w->resize(size);
      QTRY_COMPARE(table->geometry(), w->rect());
    }
    // The window was opened without a parent, so the test deletes it itself.
    delete w;
  }
};

// QApplication must exist before any widget is made; qExec runs the private slots, calling cleanup
// after each one.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  StandardLookTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "standard_look_test.moc"
