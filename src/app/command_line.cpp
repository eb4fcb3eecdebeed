#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>

#include "core/files/desktop_entry.h"
#include "ui/common/program_files.h"
#include "ui/common/user_language.h"

#ifndef LQ_VERSION
#define LQ_VERSION "0"
#endif
#ifndef LQ_UPDATE_CHECK
#define LQ_UPDATE_CHECK 1
#endif

// The icons live in a resource of a static library: register it before the first read.
static void InitIconResource() { Q_INIT_RESOURCE(icons); }

namespace lq::app {

namespace {

// The options Qt itself reads from the command line (QGuiApplication, QApplication and the X11
// platform), with whether each takes a value: accepted and passed on, not listed in --help.
struct QtOption {
  const char* name;
  bool takes_value;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"session", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
    {"sync", false},
    {"nograb", false},
    {"dograb", false},
    {"testability", false},
};

void Print(std::FILE* out, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
  std::fflush(out);
}

// What --help says after the options, in English.
QString EnglishHelpTail() {
  QString text = QStringLiteral(
      "\nDraw sources: the two chart sites the draws come from, set in the window (menu 号码管理 → "
      "数据源设置)\nor in the [sources] section of lqycq.ini, each host or host:port (no http://, no path, "
      "no comment\nafter the value):\n"
      "  chart_page_host=www.example.com      site 1, the chart page /gaopin_cqssc/5xjbzs/\n"
      "  chart_data_host=127.0.0.1:8080       site 2, the chart data /zst/getchartdata\n"
      "With neither set no draw arrives; the status bar says so.\n\n");
  text += ui::DescribeProgramFiles(ui::CurrentProgramFiles());
  if (!LQ_UPDATE_CHECK)
    text += QStringLiteral("Updates come through the package manager: this build checks for none.\n");
  else if (ui::UpdatesInstallHere(ui::CurrentProgramFiles()))
    text += QStringLiteral("An update offered by the maker's server installs into %1.\n")
                .arg(ui::CurrentProgramFiles().program_folder);
  else
    text += QStringLiteral("Updates come through the package manager: this copy installs none itself.\n");
  return text;
}

// --help in Chinese.
QString ChineseHelp(const QString& name) {
  QString text =
      QStringLiteral(
          "用法：%1 [选项]\n"
          "重庆时时彩计划：开奖号码、45 种公式计划、公式搜索、收藏夹文本和号码工具。\n\n"
          "选项：\n"
          "  -h, --help     显示本帮助（选项、开奖网站的设置和本程序存放文件的位置）后结束。\n"
          "  -v, --version  显示版本后结束。\n"
          "Qt 自己的选项（如 -platform、-display、-style）交给 Qt 处理。\n\n"
          "开奖网站（数据源）：开奖号码来自两个开奖走势网站，在窗口的菜单 号码管理 → 数据源设置 中填写，\n"
          "或写在设置文件 lqycq.ini 的 [sources] 一节；每个只写 主机名 或 主机名:端口"
          "（不要写 http://、网页路径，值后面也不要写注释）：\n"
          "  chart_page_host=www.example.com      网站1：走势图网页 /gaopin_cqssc/5xjbzs/\n"
          "  chart_data_host=127.0.0.1:8080       网站2：走势数据 /zst/getchartdata\n"
          "两个都不填就不会有开奖号码，状态栏会说明原因。\n\n")
          .arg(name);
  text += ui::DescribeProgramFiles(ui::CurrentProgramFiles(), true);
  if (!LQ_UPDATE_CHECK)
    text += QStringLiteral("更新由软件包管理器提供：本版本不检查更新。\n");
  else if (ui::UpdatesInstallHere(ui::CurrentProgramFiles()))
    text +=
        QStringLiteral("官方服务器提供的更新会安装到 %1。\n").arg(ui::CurrentProgramFiles().program_folder);
  else
    text += QStringLiteral("更新由软件包管理器提供：本副本自己不安装更新。\n");
  text += QStringLiteral("详见 man lqplan。\n");
  return text;
}

}  // namespace

void NameTheProgram() {
  QCoreApplication::setApplicationName(QStringLiteral("lqplan"));
  QCoreApplication::setApplicationVersion(QStringLiteral(LQ_VERSION));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntryId));
}

void ShowTheProgramIcon() {
  InitIconResource();
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/icons/%1.png").arg(size));
  QGuiApplication::setWindowIcon(icon);
}

std::optional<int> HandleCommandLine(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const QString name =
      arguments.isEmpty() ? QStringLiteral("lqplan") : QFileInfo(arguments.first()).fileName();

  QCommandLineParser parser;
  // -platform and the other options of Qt come with one dash.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "重庆时时彩计划 (lqplan): draws, plans of 45 kinds from formulas, the formula search, the "
      "favourites texts and the number tools."));
  // Not Qt's help option: its --help-all would promise Qt's options, which need a display.
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                QStringLiteral("Displays this help: the options and the program's files."));
  parser.addOption(help);
  const QCommandLineOption version = parser.addVersionOption();
  for (const QtOption& qt : kQtOptions) {
    QCommandLineOption option(QString::fromLatin1(qt.name));
    if (qt.takes_value) option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }

  const bool parsed = parser.parse(arguments);
  const bool chinese = ui::UserReadsChinese();
  const QString try_help = chinese ? QStringLiteral("请运行“%1 --help”查看可用的选项。\n").arg(name)
                                   : QStringLiteral("Try '%1 --help' for the options.\n").arg(name);
  if (!parsed) {
    QString problem = parser.errorText();
    if (chinese) {
      const QStringList unknown = parser.unknownOptionNames();
      // The parser's other complaint is a value missing after an option that takes one.
      const QRegularExpressionMatch missing =
          QRegularExpression(QStringLiteral("'([^']+)'")).match(parser.errorText());
      problem = !unknown.isEmpty() ? QStringLiteral("未知选项“%1”").arg(unknown.first())
                : missing.hasMatch() ? QStringLiteral("选项有误：“%1”后面缺少它的值").arg(missing.captured(1))
                                     : QStringLiteral("选项有误");
    }
    Print(stderr, QStringLiteral("%1: %2\n").arg(name, problem) + try_help);
    return 2;
  }
  if (!parser.positionalArguments().isEmpty()) {
    Print(stderr,
          (chinese ? QStringLiteral("%1: 多余的参数“%2”：本程序不接受文件或其他参数。\n")
                   : QStringLiteral(
                         "%1: unexpected argument '%2': the program takes no file or other argument.\n"))
                  .arg(name, parser.positionalArguments().first()) +
              try_help);
    return 2;
  }
  if (parser.isSet(help)) {
    Print(stdout,
          chinese ? ChineseHelp(name)
                  : parser.helpText().replace(QStringLiteral("<executable_name>"), name) + EnglishHelpTail());
    return 0;
  }
  if (parser.isSet(version)) {
    Print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                QCoreApplication::applicationVersion()));
    return 0;
  }
  return std::nullopt;
}

}  // namespace lq::app
