#include "diary/ObjListWndEx.h"
