// The utility singleton CTools and the free text functions every part of the
// main program uses: the program's folders and the per-date folders of a
// person's data, file and folder services, text conversions, date and time
// texts, fitting a picture into a box, and the life of the process-wide
// objects (the lock, and the window library's font manager and pop-ups).
//
// Paths built here use '/' between the parts they append, as the folders the
// platform hands out do; the platform's file functions take '\' and '/'
// alike, so stored Windows-style paths keep working. Every splitting of a
// path here treats both as separators.
//
// Most operations use no member data, so they are static: they may be called
// as CTools::X(), on the singleton, or on a CTools built on the stack.
//
// The operations that need a window, a drawing or the network (message box,
// floating calendar, window alpha, image encoders, window snapshots, EXIF,
// companion programs, downloads) are declared here and defined by the
// libraries that have windows; foundation/core defines the rest. The six
// layout readers are defined with the layout descriptions.
#pragma once

#include <string>
#include <vector>

#include "kernel/Kernel.h"

class CXMLProfile;
class CWnd;
class CDC;
class CBaseModuleWnd;
class CProgressDlg;
struct DiaryIndexRecord;

typedef GUID CLSID;

// One entry of the program-update file list: the file (a path relative to the
// update folder, narrow text), its MD5 key (lower-case hexadecimal), and the
// next entry (null at the end). Made with new; CTools::FreeUpdateList frees a
// whole list.
struct UpdateListNode {
  std::string strFileName;
  std::string strMD5;
  UpdateListNode* pNext = nullptr;
};
typedef UpdateListNode UpdateFileNode;

class CTools {
 public:
  // The single-file download request (kept in the object while
  // DownLoadImage waits): the notify message, the named event
  // "DownLoadImage", a state word (−1 until the worker sets it), the progress
  // window, the URL and the local path (the caller's strings, valid during the
  // modal wait), and a spare word.
  struct DownLoadRequest {
    UINT nNotifyMsg = 0;
    HANDLE hEvent = nullptr;
    int nState = -1;
    CProgressDlg* pProgressDlg = nullptr;
    const wchar_t* pszUrl = nullptr;
    const wchar_t* pszLocalPath = nullptr;
    DWORD dwReserved = 0;
  };

  CTools();
  virtual ~CTools();

  // ---- life -------------------------------------------------------------
  // The one instance; the first call creates it, runs the create step (the
  // font manager) and creates the process-wide lock. Never fails.
  static CTools* GetInstance();
  // Deletes the lock, runs the release steps in order (pop-ups, calendar,
  // font manager, User32 handle, photo objects' memory DC) and deletes the
  // instance. A second call does nothing.
  static void Release();

  // The window libraries hand their share of GetInstance/Release here, so
  // foundation/core holds no window code. A null step clears the slot.
  enum ReleaseStep {
    kReleasePopups = 0,  // ClosePopups: the open calendar and its mouse hook
    kReleaseCalendar,    // destroys and deletes the calendar object
    kReleaseFontManager, // frees the font manager
    kReleaseUser32,      // frees the library handle SetWndAlpha keeps
    kReleasePhotoDC,     // the shared memory DC of the diary photo objects
    kReleaseStepCount
  };
  typedef void (*LifeStepProc)();
  static void SetCreateStep(LifeStepProc step);
  static void SetReleaseStep(ReleaseStep which, LifeStepProc step);

  // ---- folders and names -------------------------------------------------
  // The program folder, ending with a separator, copied into buffer only when
  // size (characters, terminator included) is larger than its length. Result:
  // the length copied; 0 when it did not fit or the buffer is null.
  static int GetExeFolder(wchar_t* buffer, int size);
  // The program folder as a string (built once).
  static const std::wstring& ExeFolder();
  // <LocalAppData> + "/Ovelle/" (built on first use; not created here).
  static const wchar_t* GetDataFolder();
  // The data folder + "LocalSetting.ini".
  static const wchar_t* GetLocalSettingPath();
  // The data folder + "Users/": the default users folder.
  static std::wstring GetUsersFolder();
  // The user's pictures folder followed by "/".
  static const wchar_t* GetMyPicturesFolder();
  // The program folder + "Theme/", or + "Theme/" + name + "/".
  static std::wstring GetThemeFolder(const std::wstring& name);
  // root + "y_<year>/m_<month>/d_<day>/" from the local time of the value,
  // decimal without leading zeros; nothing is created. A root that does not
  // end with a separator gets one. Empty when the time has no local date.
  static std::wstring GetDateFolder(const std::wstring& root, __time64_t time);
  // Creates root + "y_<year>", then "/m_<month>", then "/d_<day>" (failures of
  // a level that exists are fine). Returns 0.
  static int CreateDateFolder(const std::wstring& root, __time64_t time);
  // Where the default vaccination database is looked for, copied to and read
  // from: the configured users folder + "UserBaccine.db" (the users root +
  // "/UserBaccine.db" while no settings record is registered), so the check
  // and the copy never disagree when SavePath points elsewhere.
  static void GetDefaultVaccineDBPath(std::wstring& out);
  static BOOL HasDefaultVaccineDB();

  // ---- files and folders -------------------------------------------------
  // 1 when the path names an existing folder or file; 0 for null or empty.
  static BOOL FolderExists(const wchar_t* path);
  // 1 when the probe file "$$$$$$$$.$$$" can be opened for writing in the
  // folder; a probe made by this call is deleted again, one already there
  // stays as it was.
  static BOOL IsFolderWritable(const wchar_t* folder);
  // Creates the folder and its missing parents, down from the nearest
  // existing ancestor that can be written; 1 when the folder is writable
  // afterwards (or was already), 0 otherwise.
  static BOOL CreateFolder(const wchar_t* path);
  // CreateFolder for a folder of accounts or of a person: the folder itself,
  // when this call makes it, is readable by its owner only.
  static BOOL CreateOwnerOnlyFolder(const wchar_t* path);
  // CreateOwnerOnlyFolder, and a folder that was there already (made by an
  // older version, or by hand) is made its owner's only too.
  static BOOL CreatePrivateFolder(const wchar_t* path);
  // Creates every missing folder of the folder part of path (up to and
  // including its last separator). 87 when the path has no separator, 0 when
  // the folder exists or was made, else the creation's error code.
  static DWORD CreateParentFolders(const wchar_t* path);
  // Creates or empties the file (parents included), writing FF FE when
  // unicode is set. 0, 87 for a null or empty path, or the error code.
  static DWORD CreateEmptyFile(const wchar_t* path, BOOL unicode);
  // Deletes everything under the folder, recursively, then the folder.
  // Failures are not reported; an empty path deletes nothing.
  static void DeleteFolder(const wchar_t* folder);
  // CreateFolder, then creates (or empties) "ovthumbs.db" and
  // "ovuserthumbs.db" in it. 0 when the folder cannot be made.
  static BOOL CreateThumbCacheFiles(const wchar_t* folder);
  // Free space of the volume that holds path, in kilobytes, computed in 64
  // bits and clamped to INT_MAX (so a big disk never reads as nearly full);
  // −1 for a null path or when the space cannot be had.
  static int GetDiskFreeKB(const wchar_t* path);
  // Frees a whole update list and sets the head to null.
  static void FreeUpdateList(UpdateListNode** head);

  // ---- text ----------------------------------------------------------------
  // Conversions in the system ANSI code page (CP_ACP).
  static std::wstring AnsiToWide(std::string text);
  static std::string WideToAnsi(std::wstring text);
  // Converts text into buffer (size bytes) in the given code page. Null when
  // the text or the buffer is null or nothing could be converted.
  static char* WideToAnsiBuf(const wchar_t* text, char* buffer, int size, UINT codePage);
  // out = decimal text of value; returns 1.
  static int IntToString(int value, std::string& out);
  // 1 when the name holds \ / : * ? " < > | or a blank.
  static BOOL HasBadNameChar(const wchar_t* name);
  // The label of a diary writer code 1, 2, 4 … 128 (strings 340 to 347, in
  // the shared resource-string buffer); any other code gives "".
  static const wchar_t* GetFlagText(int code);
  // Loads text id through the registered settings record (see
  // CAppConfig::GetCurrent) and returns the one shared text buffer; copy the
  // text before the next load. Without a record the buffer holds "".
  static wchar_t* LoadResString(UINT id);
  // Writes "%d" of value under [General] key of the settings file.
  static void WriteSettingInt(int value, const wchar_t* key);

  // ---- dates and times -----------------------------------------------------
  // Local calendar fields of the time, milliseconds 0; false on failure.
  static bool TimeToSystemTime(const __time64_t* time, SYSTEMTIME* out);
  // The time value of a UTC FILETIME read through its local calendar fields,
  // to the second, the zone deciding daylight saving for those fields (how a
  // day picked on a calendar is kept); the fields go to *local when asked.
  // -1 when the FILETIME has no local fields or the fields no time value.
  static __time64_t FileTimeToTime(const FILETIME& utc, SYSTEMTIME* local = nullptr);
  // The same as a diary serial number: -1 outside 0 to INT_MAX, so a day the
  // 32-bit number cannot hold is refused, never wrapped.
  static int FileTimeToSerial(const FILETIME& utc, SYSTEMTIME* local = nullptr);
  // The UTC FILETIME of a time value (a calendar's starting day).
  static FILETIME TimeToFileTime(__time64_t time);
  // The fields of the FILETIME read as they stand (no zone conversion), as
  // decimal texts without leading zeros.
  static void FileTimeToTexts(FILETIME time, std::wstring& year, std::wstring& month,
                              std::wstring& day, std::wstring& hour, std::wstring& minute);
  // The last-write time of the file in local time as "yyyy:MM:dd HH:mm:ss"
  // (the form of an EXIF date); empty when the file cannot be read.
  static CString GetFileTimeText(const wchar_t* path);
  // The same time in another form: format takes year, month, day, hour,
  // minute and second as six ints.
  static CString GetFileTimeText(const wchar_t* path, const wchar_t* format);
  // The same text into *out (left alone for a null out).
  static void GetFileTimeText(const wchar_t* path, CString* out);
  // "%02d:%02d:%02d" hours, minutes, seconds of a duration. Durations travel
  // in milliseconds: 100-ns units in 32 bits would wrap after seven minutes.
  static CString FormatDuration(UINT milliseconds);
  // The star sign 0 (from 20 January) to 11 (from 22 December) of a date;
  // −1 for a month outside 1-12.
  static int GetStarSign(int month, int day);

  // ---- pictures --------------------------------------------------------------
  // The MIME type of a path's extension (jpg, jpeg, bmp, gif, tif, png; case
  // ignored); "" for anything else.
  static CString GetMimeType(const CString& path);
  // The image centred in the box, scaled down to fit, never enlarged.
  static RECT CalcFitRect(int boxWidth, int boxHeight, int imageWidth, int imageHeight);
  // The image centred in the box at the largest size that fits, enlarged or
  // reduced with its shape kept: it meets the box exactly along the side that
  // limits it (so a picture of the box's own shape fills it to the pixel),
  // the other side rounded to the nearest pixel. An image without a size
  // gives the empty rectangle at the box's centre.
  static RECT CalcScaledFitRect(int boxWidth, int boxHeight, int imageWidth, int imageHeight);

  // ---- defined by the libraries that have windows --------------------------
  static int ShowMsgBox(const wchar_t* text, UINT type);
  static int GetEncoderClsid(const wchar_t* mime, CLSID* out);
  // Non-zero when the picture was written; a failure is told to the user.
  static BOOL SaveWndImage(CDC* source, int width, int height, const CString& path);
  // Where a page's picture is saved: the Save As dialog with the picture
  // types, a name typed without an extension taking the chosen type's (JPEG
  // first); FALSE when cancelled.
  static BOOL AskPicturePath(CString* path);
  static void SetWndAlpha(HWND window, int percent);
  static int ShowFloatCalendar(CWnd* parent, const FILETIME* date, RECT where, CWnd* owner,
                               int mode, int value);
  // The size the floating calendar's month grid fills; a larger pop-up
  // would show an empty band below the last week.
  static constexpr int kFloatCalendarWidth = 159, kFloatCalendarHeight = 189;
  static void ClosePopups();
  static LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);
  // Closes the pop-ups when a press at this screen point lies outside the
  // open calendar.
  static void CloseIfClickOutside(POINT point);
  static void DestroyWndPtr(CWnd** slot);
  static void GetPhotoTakenTime(const wchar_t* path, CString& out);
  static void GetPhotoTakenTime(const wchar_t* path, CString* out);
  // Companion programs, sharing, wallpaper, the story export's temporary file
  // (SetWallpaper and GetTempMpegPath need no window: foundation/core has them).
  static BOOL StartMonitor();
  static BOOL SharePagePicture(CBaseModuleWnd* page, int mode, int wallpaperStyle);
  static BOOL SetWallpaper(const CString& path, int style);
  static CString GetTempMpegPath(CString destination);
  // Downloads (online services).
  void DownLoadImage(const CString& url, const CString& path);
  static int DownLoadUpdate();
  static BOOL DownLoadResource(int kind, CString path);
  static BOOL DownLoadUrlToFile(CString url, CString path, HANDLE stopEvent,
                                CProgressDlg* progress, DWORD total, DWORD* counter);
  static CString FormatDiaryCaption(const DiaryIndexRecord& record);

  // ---- layout readers (defined with the layout descriptions) ---------------
  int ReadLayoutRect(CXMLProfile* profile, const std::string& section, RECT* out);
  void ReadButtonImages(CXMLProfile* profile, const std::string& section, std::wstring& normal,
                        std::wstring& pressed, std::wstring& hover, std::wstring& disabled);
  void ReadStateImages(CXMLProfile* profile, const std::string& section, std::wstring& normal,
                       std::wstring& hover, std::wstring& click, std::wstring& disabled);
  COLORREF ReadLayoutColor(CXMLProfile* profile, const std::string& section);
  void ReadLayoutFont(CXMLProfile* profile, const std::string& section, LOGFONTW* font);
  void ReadBkImagePath(CXMLProfile* profile, const std::string& section, std::wstring& path);

  // The single-file download request of this object.
  DownLoadRequest m_request;
};

// UTF-8 text to wide text.
std::wstring Utf8ToWide(const std::string& text);
// Wide text to the system ANSI code page.
std::string WideToAnsi(const std::wstring& text);
// Loads text id (CAppConfig::LoadResString of the registered record) and
// returns the one shared text buffer; copy the text before the next load.
wchar_t* GetResourceString(const UINT& id);
