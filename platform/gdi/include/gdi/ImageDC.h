// The drawing layer's own bridge to Qt, for the window layer and GDI+ only:
// system code never includes this header. Images are
// QImage::Format_ARGB32_Premultiplied, premultiplied BGRA in memory as 32-bit
// DIBs are.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <mutex>

#include "gdi/Gdi.h"

namespace platform::gdi {

// A DC drawing into an image the caller owns (a window's backing image). Its
// device origin is the image's top-left until SetDCOrigin moves it. `lock`,
// when given, is the owner's lock of the image: every drawing through the DC
// holds it, so the owner takes it too while it shows or resizes the image,
// and a worker thread may draw through its own DC meanwhile. `ownPixels`
// says the image keeps its own pixels (it lies over no memory that others
// write and nobody keeps a pointer into them): a copy of a whole picture of
// its size then takes that picture's pixels shared, and whichever of the two
// is drawn into next copies them first. `drawn`, when given, is set (under
// `lock`) once anything is drawn through the DC.
HDC CreateImageDC(QImage* target, std::recursive_mutex* lock = nullptr, bool ownPixels = false,
                  bool* drawn = nullptr);
// Moves the DC's device origin to (x, y) of the image (a child drawn into its
// parent's image); clips and device coordinates are relative to it.
void SetDCOrigin(HDC dc, int x, int y);
// The DC's device extent (a window's client size); drawing stays inside it.
// Without it the extent runs from the origin to the image's edges.
void SetDCSize(HDC dc, int width, int height);
// The paint clip of BeginPaint, in device coordinates; an empty region clears
// it (no paint clip). Clip regions selected later are intersected with it.
void SetDCClip(HDC dc, const QRegion& clip);
// Ends drawing; the image stays with its owner. DeleteDC does the same.
void DeleteImageDC(HDC dc);
// The image a DC draws into (a window DC's image, or the bitmap selected into
// a memory DC), or null. Read it under the DC's lock (BeginDCPainter) when
// other threads may draw.
QImage* ImageOfDC(HDC dc);

QRegion RegionOf(HRGN rgn);
HRGN MakeRegion(const QRegion& region);

// The image of a bitmap, top-down; null for an unknown handle. For a
// bottom-up DIB section it is refreshed from the section's memory at the
// call; after drawing into it, BitmapChanged writes it back.
QImage* BitmapImage(HBITMAP bmp);
void BitmapChanged(HBITMAP bmp);
QImage BitmapCopy(HBITMAP bmp);
bool BitmapIsBottomUp(HBITMAP bmp);
HBITMAP MakeBitmap(const QImage& image);

QFont FontOf(HFONT font);
QFont FontFromLogFont(const LOGFONTW& lf);
// Icons are images here; the window layer makes them with MakeIcon.
QImage* IconImage(HICON icon);
HICON MakeIcon(const QImage& image);
void DestroyIconImage(HICON icon);

// The set of pixels whose alpha is not 0, built from scan-line runs.
QRegion AlphaRegion(const QImage& image);

// Starts a painter on a DC's target, set up for logical coordinates (device
// origin, viewport/window origins) and clipped to the DC's clip. Returns
// false when the DC has nothing to draw into. The DC stays locked for this
// thread until EndDCPainter, which must follow on the same thread.
bool BeginDCPainter(HDC dc, QPainter& painter);
void EndDCPainter(HDC dc, QPainter& painter);

// Installs the face-name substitutions (CJK faces, Windows Latin faces) once.
void InstallFontSubstitutions();
// The installed family a Windows face name draws with.
QString ResolveFace(const QString& face);

}  // namespace platform::gdi
