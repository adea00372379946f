// The table of the media classes CoCreateInstance can make.
#include "dshow/DShow.h"

namespace platform::media {

void RegisterMediaClasses() {}

}  // namespace platform::media
