// The video library view: its items, the store reading, the workers and the
// painting. The mouse and scrolling are in VideoManagerViewMouse.cpp.
#include "media/VideoManagerView.h"
