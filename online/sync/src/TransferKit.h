// The small pieces every step of the client's transfers uses: local paths
// and files, the diary store of a data folder, the digest of a file, the
// upload folders of the temporary folder and the names a page has on the
// disk.
#pragma once

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "kernel/WinTypes.h"

class CDiaryStore;
class CPhotoObj;
class IDiaryDBInfo;
struct DiaryLogEntry;

namespace xkl {

// The client's text after a success.
extern const wchar_t kTransferNoError[];
// The name of a page's package on the disk.
extern const wchar_t kRemotePackage[];

std::wstring Wide(const std::string& text);

// A local folder as the stores take it: no trailing separator.
std::wstring Folder(std::wstring path);

bool FileExists(const std::wstring& path);

// The text after the last separator.
std::wstring FileName(const std::wstring& path);

// Deletes what a folder holds (links themselves, never what they point at).
void EmptyFolder(const std::wstring& folder);

// The diary store of the data folder: the current person's when the folder
// is the person's, else one made for the call.
CDiaryStore* DiaryStoreOf(const std::wstring& data, std::unique_ptr<CDiaryStore>& own);
IDiaryDBInfo* DiaryDB(CDiaryStore* store);

void DeletePhotos(std::vector<CPhotoObj*>& photos);

// Written whole under another name and renamed over, the person's alone as
// the rest of the data folder: the file always holds one text or the other.
bool WriteWhole(const std::wstring& file, const std::string& text);

// A whole decimal number that fits 64 bits (a log key, a serial number).
bool ParseNumber(const std::string& text, long long& value);
// One that fits a serial number.
bool ParseSerial(const std::string& text, int& serial);
// 32 lower-case hexadecimal digits.
bool IsDigest(const std::string& text);

// The MD5 of a file as 32 lower-case hexadecimal digits; empty when it
// cannot be read.
std::string Digest(const std::wstring& path);

// Whether the log rows name page `serial`.
bool NamesPage(const std::vector<DiaryLogEntry>& rows, long long serial);

// The serial number a folder of the account's folder on the disk names (a
// page's folder), or 0.
int PageFolderSerial(const std::wstring& name, int type);

// A folder of its own for each package sent, so that two uploads at once
// (the sync and the edit page) never write one file:
// OvelleUpload_<serial>_<process id>_<counter>. Empty when none could be made.
std::wstring UniqueFolder(const std::wstring& temp, int serial);

// A folder of the temporary folder, deleted with its owner.
struct SideFolder {
  std::wstring folder;
  ~SideFolder();
};

// The locks this installation's runs take on the disk, and the files of
// their own they put there for a moment (the log's side copy, the probe),
// are noted beside the versions, in "netdiary.locks", until released or
// removed: the next run releases and removes what a run killed meanwhile
// left inside the account's folder, instead of waiting for the server to
// let its locks lapse.
void KeepLocksBeside(DWORD context, const std::wstring& folder, const std::wstring& account);

}  // namespace xkl
