// The update check: the update documents the server offers, the version rule
// that decides whether an offered program is newer than the installed one,
// and the list of files an update or a resource refresh fetches.
//
// Listed names are relative to a folder on the server and to a local folder;
// they begin with a backslash ("\Setup.exe", "\Data\Res.dat"). A name whose
// segments are not plain names (empty, "." or "..", a drive) never reaches a
// path: its record is dropped. A digest is 32 lower-case hexadecimal digits;
// any other text matches no file.
#pragma once

#include <string>
#include <vector>

#include "kernel/Kernel.h"

// One listed file.
struct UpdateFileRecord {
  char szFileName[260];
  char szMD5[260];
  int nSize;                 // bytes
  UpdateFileRecord* pNext;   // the update list only
};

// What the last check read from the program update document.
struct UpdateInfo {
  int nRecordSize = 52;
  int nReserved[4] = {0, 0, 0, 0};
  int nSupportOS = 0;       // 1: the update applies
  int nDate = 0;
  int nVerType = 0;
  int nForceRunning = 0;    // non-zero: ask the user, then run the package
  int nCount = 0;           // "Filelist"/"Count" as the document gives it
  DWORD dwTotalSize = 0;    // the content lengths of the listed files, summed
  CString strPackagePath;   // the update file to run
  // Head of the update list. Each record goes to the head as it is read, so
  // the list runs from the document's last file to its first, the package.
  UpdateFileRecord* pFileList = nullptr;
};

// Deletes every record of the list and empties it.
void FreeUpdateList(UpdateFileRecord*& head);

// A program version: a, b, c, d.
struct FileVersion {
  DWORD part[4] = {0, 0, 0, 0};
};

// "a.b.c.d": four decimal numbers of at most 65535 each, the whole text at
// least 7 characters long. FALSE for anything else.
BOOL ParseVersionString(const std::string& text, FileVersion& version);

// True when offered is higher than installed, comparing a, then b, then c,
// then d.
bool IsNewerVersion(const FileVersion& installed, const FileVersion& offered);

// True for a listed name whose every segment is a plain name; one leading
// backslash is the names' own form.
bool IsPlainListedName(const std::string& name);

// True for 32 lower-case hexadecimal digits.
bool IsDigestText(const std::string& digest);

// True when the file can be read and its MD5 digest is the given one.
bool FileMatchesDigest(const std::wstring& path, const std::string& digest);

// folder + a listed name, as a local path.
std::wstring ListedLocalPath(const std::wstring& folder, const std::string& name);
// The address of a listed name in a folder of the server.
std::wstring ListedUrl(const std::wstring& folderUrl, const std::string& name);

// Reads the saved program update document into info and rebuilds its update
// list. installed is the main program's version, null when it has none.
// 1 when the update applies: an offered version that is well formed and
// higher than the installed one, "SupportOS" 1, and the document's first
// file (the package) listed with a plain name. The list ends at the first
// record with an empty value; records with names that are not plain are
// dropped.
int ParseUpdateXml(const std::wstring& documentPath, const FileVersion* installed, UpdateInfo& info);

// The path up to its extension's dot followed by "db"; a last segment
// without a dot gets ".db".
std::wstring ReplaceExtensionWithDb(const std::wstring& path);

// The installed copy of a listed database (program folder + name, extension
// "db") exists, can be opened for writing and has that digest.
BOOL IsResourceCurrent(const std::wstring& programFolder, const std::string& name, const std::string& digest);

// Reads the saved resource document: the records whose installed copies are
// not current, in document order. FALSE when "SupportOS" is not 1 or no
// record is stale.
BOOL ParseResourceList(const std::wstring& documentPath, const std::wstring& programFolder,
                       std::vector<UpdateFileRecord>& records);

// Whether an update file is missing from the download folder or differs from
// its digest, in list order. The package path is left on the last record
// looked at, which is the package when every file is complete.
BOOL UpdateDownloadNeeded(UpdateInfo& info, const std::wstring& downloadFolder);
