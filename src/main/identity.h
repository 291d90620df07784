// How the desktop knows the program. The desktop entry is named after APP_ID and gives it as its
// icon and as StartupWMClass; its Name is APP_NAME. The window's class and title carry the same
// values, so that a launched window is grouped with its entry.
#pragma once

namespace zindle {

inline constexpr const char* APP_ID = "com.zindle.desktop";
inline constexpr const char* APP_NAME = "Zindle";

}  // namespace zindle
