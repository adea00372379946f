// The GDI+ layer: everything system code names in namespace Gdiplus.
#pragma once

#include "gdiplus/GdiplusTypes.h"
#include "gdiplus/Stream.h"
#include "gdiplus/Matrix.h"
#include "gdiplus/StringFormat.h"
#include "gdiplus/Font.h"
#include "gdiplus/Brush.h"
#include "gdiplus/Pen.h"
#include "gdiplus/GraphicsPath.h"
#include "gdiplus/Region.h"
#include "gdiplus/ImageAttributes.h"
#include "gdiplus/Image.h"
#include "gdiplus/Graphics.h"
