#include "media/PlayVideo.h"
