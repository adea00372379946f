#include "ProgramResources.h"

#include <cstddef>
#include <mutex>

#include "user/MMSystem.h"

// The message box's chime, made by the skin generator at build time.
extern const unsigned char g_MsgBoxChime[];
extern const std::size_t g_MsgBoxChimeSize;

namespace ovelle {

namespace {
constexpr UINT kMsgBoxChimeWave = 191;
}

void RegisterProgramResources() {
  static std::once_flag once;
  std::call_once(once, [] { platform::RegisterProgramSound(kMsgBoxChimeWave, g_MsgBoxChime, g_MsgBoxChimeSize); });
}

}  // namespace ovelle
