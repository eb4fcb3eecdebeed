#pragma once
// Reads the program settings "lqycq.ini" once at start.
#include <QString>

#include "core/settings/program_settings.h"

namespace lq::ui {

inline constexpr char kProgramSettingsFileName[] = "lqycq.ini";

// The calculators looked for on PATH, in this order, when [tools] calculator is empty.
inline constexpr const char* kCalculatorPrograms[] = {"gnome-calculator", "kcalc", "galculator", "xcalc"};

// Reads folder/lqycq.ini. A missing file is first created with the defaults (readable by its
// owner only); an existing file is read as it stands and never rewritten: missing keys take
// their defaults, and a malformed file gives defaults where it cannot be read. When the file
// holds unreadable bytes, `problem` (when given) receives what the user is told once.
ProgramSettings LoadProgramSettings(const QString& folder, QString* problem = nullptr);

}  // namespace lq::ui
