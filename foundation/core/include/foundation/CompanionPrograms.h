// What the main program hands to its companion programs: the upgrade
// monitor's command line, the posters' parameters and their picture file,
// and the desktop wallpaper setting. The windows' side (rendering the page,
// starting the programs with their window state) is in CTools.
#pragma once

#include <string>

#include "kernel/Kernel.h"

// The text a poster shows for the user to replace.
extern const wchar_t kDefaultPostText[];

// One argument in double quotes, escaped by the Windows rules, so that a
// text holding '"' or ending with '\' stays one argument: a quote becomes \"
// and the backslashes before a quote (or before the closing quote) double.
std::wstring QuoteCommandArgument(const std::wstring& argument);

// "Monitor.exe" followed by the main program's own file name in quotes.
std::wstring MonitorCommandLine(const std::wstring& ownFileName);

// The named mutex a running main program holds, one program at a time.
extern const wchar_t kInstanceMutexName[];
// The lParam of the close Monitor sends the main window for an update: the
// program ends, as the tray menu's exit ends it.
constexpr LPARAM kUpdateCloseMark = 0x5550;
// The named mutex Monitor keeps open from the person's yes to the end of the
// update's package. While no process has it open no update is under way: a
// marked close that comes then was given up by Monitor.
extern const wchar_t kUpdateMutexName[];
// Whether a process (this one or another) has kUpdateMutexName open.
BOOL IsUpdateUnderWay();

// The three poster parameters, each quoted, separated by one blank: the
// picture, the text to post (the default post text unless given) and the
// delete flag, 1 when the poster deletes the picture when it ends (a picture
// made for it), 0 when the picture stays (a library photo).
std::wstring PosterParameters(const std::wstring& picture, const std::wstring& text = kDefaultPostText,
                              BOOL deletePicture = TRUE);

// The folder of the pictures made for the posters, with a trailing '/':
// "share" in the program's scratch folder, which the user can always write
// (an installed program folder may be read-only). Made on the first share.
std::wstring ShareFolder();
// The text that tells a share could not go ahead because no picture could be
// made in the share folder (not the user's own and private, or not writable).
constexpr UINT kShareFolderUnusableText = 1659;

// Deletes the pictures of the share folder that no running program holds:
// those of a poster that was killed or could not delete its picture. A
// picture whose poster still runs stays. Run once when the program starts.
void RemoveStaleSharePictures(const std::wstring& folder);

// Creates a new, empty picture file in folder (with its missing parents)
// named by the time, "<seconds>.jpg", or "<seconds>_<n>.jpg" when that name
// is taken, so two shares in one second never write over each other's
// picture. The seconds are the signed low 32 bits of the time. Returns the
// path, empty when no file could be made.
std::wstring ReserveSharePicture(const std::wstring& folder, __time64_t now);

// Starts a poster program with the picture, not waiting for it. 1 when it
// started; otherwise the picture is deleted (no poster will) and 0.
BOOL StartPoster(const std::wstring& program, const std::wstring& picture, int show);
