#pragma once
// The program's extension for GNOME Shell, shipped with it under
// share/gnome-shell/extensions/<uuid>: GNOME Shell 45 and later load an extension as an ES
// module, 43 and 44 as a script, so there is one of each, told apart by their ids.
namespace lq::platform {

inline constexpr const char kShellExtension[] = "lqplan@lqplan.github.io";               // 45 and later
inline constexpr const char kLegacyShellExtension[] = "lqplan-legacy@lqplan.github.io";  // 43 and 44

}  // namespace lq::platform
