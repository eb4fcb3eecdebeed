#pragma once
// What the program says on its terminal at start, and what it keeps quiet there.
#include <string>

#include "core/settings/program_settings.h"

namespace lq::ui {

// Keeps the browser engine's start-up dump (GL details, command-line parameters, informational
// messages) off the terminal. Call before the QApplication is made. A user who sets
// QT_LOGGING_RULES or QTWEBENGINE_CHROMIUM_FLAGS gets what those ask for instead.
void QuietBrowserDiagnostics();

// One line telling where to set the chart sites when neither is set ("" when one is), for a
// first start that would otherwise show an empty draw list without a word; in Chinese when
// `chinese`. `demo_script`, when not empty, is a script beside the program that starts a demo.
std::string ChartSiteHint(const ProgramSettings& settings, const std::string& ini_path, bool chinese,
                          const std::string& demo_script = {});

// scripts/run.sh of the source tree a portable copy was built in ("" when there is none, as in
// an installed copy).
std::string DemoScriptBeside(const std::string& program_folder);

}  // namespace lq::ui
