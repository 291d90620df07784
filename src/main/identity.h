// How the desktop knows the program: the desktop entry, its icon name and the window's class all
// carry these values, so that a launched window is grouped with its entry.
#pragma once

namespace zindle {

inline constexpr const char* APP_ID = "com.zindle.desktop";
inline constexpr const char* APP_NAME = "Zindle";

}  // namespace zindle
