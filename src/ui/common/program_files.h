#pragma once
// Where the program keeps its files.
//
// A portable copy (the file "lqplan.portable" beside its executable: the build folder, the demo
// and the tests' copies) keeps everything beside itself, as it always has: lqycq.ini,
// lqycq.dll, the bet calculator page, an update's download. An installed copy keeps lqycq.ini
// in $XDG_CONFIG_HOME/lqplan, the settings database in $XDG_DATA_HOME/lqplan and the
// calculator page in $XDG_CACHE_HOME/lqplan (each folder made 0700), writes nothing beside its
// executable, and installs no update of its own: the package manager does.
#include <QString>

namespace lq::ui {

inline constexpr char kPortableMarkerName[] = "lqplan.portable";
inline constexpr char kCalculatorPageName[] = "倍投器.html";
// The bet calculator's window runs in this program, beside the browser module.
inline constexpr char kCalculatorProgramName[] = "lqplan-calculator";

struct ProgramFiles {
  bool portable = false;
  QString program_folder;    // the running program file's folder
  QString config_folder;     // lqycq.ini
  QString data_folder;       // the settings database
  QString cache_folder;      // the calculator page; an update's download
  QString module_folder;     // the browser module liblqbrowser.so
  QString open_file_folder;  // where the open-file dialogs start

  QString SettingsFile() const;    // lqycq.ini
  QString DatabaseFile() const;    // lqycq.dll
  QString CalculatorPage() const;  // 倍投器.html
};

// The layout of a program file in `program_folder`: portable when the marker lies there,
// otherwise installed, its folders from the XDG variables (through QStandardPaths; no
// application object needed). `installed_module_folder` is where an installed copy's modules
// lie, relative to its program folder.
ProgramFiles FindProgramFiles(const QString& program_folder, const QString& installed_module_folder);

// The running program's, worked out once from the program file's place.
const ProgramFiles& CurrentProgramFiles();

// Makes `folder` (and what is missing above it) owner-only where it is not there yet; whether
// it is a folder afterwards.
bool PrepareFolder(const QString& folder);

// Whether an update may install itself: a portable copy whose folder this user may write. An
// installed copy is updated by the package manager.
bool UpdatesInstallHere(const ProgramFiles& files);

// The folders, one a line, for --help; in Chinese when `chinese`.
QString DescribeProgramFiles(const ProgramFiles& files, bool chinese = false);

}  // namespace lq::ui
