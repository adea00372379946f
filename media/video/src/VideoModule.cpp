#include "media/VideoModule.h"
