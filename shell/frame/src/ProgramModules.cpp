// The modules compiled into the program: one line per module, id and
// constructor. A module's part adds its line here and links its library into
// the program.
#include "diary/DiaryModule.h"
#include "growth/TrackModule.h"
#include "host/PlnManager.h"
#include "media/PhotoModule.h"
#include "media/VideoModule.h"
#include "shell/MainHomePage.h"

namespace {

template <class Module>
CBaseModuleWnd* Make() {
  return new Module;
}

const ModuleTableEntry kProgramModules[] = {
    {ID_MODULE_HOME, &Make<CMainHomePage>},
    {ID_MODULE_DIARY, &Make<CDiaryModule>},
    {ID_MODULE_TRACK, &Make<CTrackModule>},
    {ID_MODULE_PHOTO, &Make<CPhotoModule>},
    {ID_MODULE_VIDEO, &Make<CVideoModule>},
};

}  // namespace

const ModuleTable& ProgramModuleTable() {
  static const ModuleTable table{kProgramModules,
                                 static_cast<int>(sizeof(kProgramModules) / sizeof(kProgramModules[0]))};
  return table;
}
