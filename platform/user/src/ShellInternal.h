// Shared by the window layer's shell sources (clipboard, drag and drop, tray
// icon, dialogs, sound): how clipboard formats map to MIME data, and the
// entry points the tests drive in place of the desktop.
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "user/ComObject.h"
#include "user/Ole.h"
#include "user/ShellApi.h"

namespace platform::user {

// MIME data as plain values, so that it can cross threads before a QMimeData
// is made on the GUI thread.
using MimeMap = std::map<QString, QByteArray>;

// The MIME type that carries a registered format ("application/x-ovelle-…"),
// or empty for a number that names no registered format.
QString MimeOfRegisteredFormat(UINT format);
// Adds a clipboard block's bytes to MIME data under the format's type.
void PutFormat(MimeMap* mime, UINT format, const std::vector<unsigned char>& bytes);
// A new global block of the format from MIME data, or null when the data
// does not offer it. `dropPoint` goes into a CF_HDROP block.
HGLOBAL BlockFromMime(const QMimeData& mime, UINT format, POINT dropPoint = POINT{0, 0});
bool MimeOffers(const QMimeData& mime, UINT format);
// Every standard or registered format the MIME data offers.
std::vector<UINT> FormatsOfMime(const QMimeData& mime);
void FillMime(QMimeData* target, const MimeMap& mime);
MimeMap MimeMapOf(const QMimeData& mime);

// A CF_HDROP block of these files.
HDROP MakeDropBlock(const std::vector<std::wstring>& files, POINT point, bool nonClient);

// Makes a window's widget receive drags from the desktop (for a registered
// drop target or DragAcceptFiles). GUI thread.
void WatchDrops(HWND hwnd);

// The tray icon (hwnd, id) was activated by the desktop; `reason` is a
// QSystemTrayIcon::ActivationReason. Posts the icon's callback messages.
void ActivateTrayIcon(HWND hwnd, UINT id, int reason);
// Stands in for the desktop's notification area: 1 present, 0 absent, -1
// asks the desktop again.
void SetNotificationAreaOverride(int available);

// The running sound's state, for tests: true while one is playing.
bool SoundPlaying();

}  // namespace platform::user
