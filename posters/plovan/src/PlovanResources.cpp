#include "plovan/PlovanResources.h"

#include <cstddef>
#include <mutex>

#include "kernel/ResourceTable.h"
#include "plovan/WaitingWnd.h"
#include "posters/PosterBuild.h"
#include "user/WinUser.h"

// Plovan's icon, compiled in at build time.
extern const unsigned char g_PlovanIcon[];
extern const std::size_t g_PlovanIconSize;

namespace {

const ResourceString kPlovanStrings[] = {
    {kPlovanDocument, L"Plovan\n\nPlovan"},
    {57344, L"Plovan"},  // the application's title
};

// The waiting overlay: a child without a border that the view sizes.
const DialogTemplate kWaiting{WS_CHILD | DS_SETFONT, 0, 0, 0, 320, 200, L"", nullptr, 9, nullptr, 0};

}  // namespace

void RegisterPlovanResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::RegisterProgramStrings(kPlovanStrings, sizeof(kPlovanStrings) / sizeof(kPlovanStrings[0]));
    platform::RegisterProgramIcon(kPlovanIcon, g_PlovanIcon, g_PlovanIconSize);
    platform::RegisterDialogTemplate(CWaitingWnd::IDD, kWaiting);
    // The posting and success dialogs (132, 133).
    RegisterPosterDialogTemplates(PlovanBuild());
  });
}
