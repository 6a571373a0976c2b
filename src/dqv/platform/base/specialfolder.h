#pragma once

#include "dqv/platform/base/cstring.h"

namespace dqv {

inline constexpr int CSIDL_DESKTOP = 0x00;
inline constexpr int CSIDL_PERSONAL = 0x05;
inline constexpr int CSIDL_STARTUP = 0x07;
inline constexpr int CSIDL_MYMUSIC = 0x0D;
inline constexpr int CSIDL_MYVIDEO = 0x0E;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x10;
inline constexpr int CSIDL_FONTS = 0x14;
inline constexpr int CSIDL_APPDATA = 0x1A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x1C;
inline constexpr int CSIDL_COMMON_APPDATA = 0x23;
inline constexpr int CSIDL_PROGRAM_FILES = 0x26;
inline constexpr int CSIDL_MYPICTURES = 0x27;
inline constexpr int CSIDL_PROFILE = 0x28;

/// The folder that plays this role by the desktop's conventions (XDG), without a trailing backslash. It need not exist.
/// Empty for an unknown id, and for a personal folder of a user without a home.
DQV_API CString SpecialFolder(int id);

}  // namespace dqv
