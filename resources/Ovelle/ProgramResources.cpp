#include "ProgramResources.h"

#include <cstddef>
#include <mutex>

#include "user/MMSystem.h"
#include "user/WinUser.h"

// The message box's chime, made by the skin generator at build time.
extern const unsigned char g_MsgBoxChime[];
extern const std::size_t g_MsgBoxChimeSize;
// The account icon of the name lists, drawn by the skin generator.
extern const unsigned char g_AccountIcon[];
extern const std::size_t g_AccountIconSize;

namespace ovelle {

namespace {
constexpr UINT kMsgBoxChimeWave = 191;
constexpr UINT kAccountIcon = 142;
}

void RegisterProgramResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::RegisterProgramSound(kMsgBoxChimeWave, g_MsgBoxChime, g_MsgBoxChimeSize);
    platform::RegisterProgramIcon(kAccountIcon, g_AccountIcon, g_AccountIconSize);
  });
}

}  // namespace ovelle
