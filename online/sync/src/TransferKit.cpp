/*
 * Supplies the local path, file, digest and number helpers the sync code builds on. Failures come
 * back as false, 0, null or an empty text, which callers must test. The number parsers stand on
 * one another: PageFolderSerial uses ParseSerial, which uses ParseNumber, so all three refuse text
 * that is not a number from end to end.
 */
#include "TransferKit.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "foundation/MD5Checksum.h"
#include "foundation/Tools.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "objects/PhotoObj.h"
#include "online/NetDiskDBInfo.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"

namespace xkl {

const wchar_t kTransferNoError[] = L"No error";
const wchar_t kRemotePackage[] = L"diary.db";

std::wstring Wide(const std::string& text) { return CTools::AnsiToWide(text); }

// Stops at one character so that the root "/" survives; "/data//" becomes "/data".
std::wstring Folder(std::wstring path) {
  path = platform::NormalizePath(path);
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FileName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void EmptyFolder(const std::wstring& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path native(platform::NativePath(folder));
  // The entries are gathered first because removing them during the walk could disturb the
  // iterator. An entry that cannot be removed does not keep the later ones from being tried.
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(native, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path());
  for (const fs::path& entry : entries) fs::remove_all(entry, error);
}

// The pointer is never the caller's to delete: it belongs to the person or to `own`, which must
// outlive its use. `own` is filled only when the person's store does not serve.
CDiaryStore* DiaryStoreOf(const std::wstring& data, std::unique_ptr<CDiaryStore>& own) {
  const std::wstring folder = Folder(data);
  if (CPerson* person = CPerson::GetCurrent()) {
    if (Folder(person->GetDataFolder()) == folder) {
      void* object = nullptr;
      if (person->GetDBObject(&object, kDiaryStore) == S_OK && object) return static_cast<CDiaryStore*>(object);
    }
  }
  own = std::make_unique<CDiaryStore>(folder);
  return own.get();
}

IDiaryDBInfo* DiaryDB(CDiaryStore* store) { return store ? store->m_pDiaryDB : nullptr; }

void DeletePhotos(std::vector<CPhotoObj*>& photos) {
  for (CPhotoObj* photo : photos) delete photo;
  photos.clear();
}

bool WriteWhole(const std::wstring& file, const std::string& text) { return platform::WriteOwnerOnlyFile(file, text); }

// No leading space or plus sign is accepted. `value` may be changed even on false: "12a" leaves 12
// in it.
bool ParseNumber(const std::string& text, long long& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

bool ParseSerial(const std::string& text, int& serial) {
  long long value = 0;
  if (!ParseNumber(text, value) || value < INT_MIN || value > INT_MAX) return false;
  serial = static_cast<int>(value);
  return true;
}

bool IsDigest(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Lower case matters, since IsDigest refuses capitals and digests are compared as plain text.
std::string Digest(const std::wstring& path) {
  if (!FileExists(path)) return std::string();
  std::string digest = CTools::WideToAnsi(std::wstring(CMD5Checksum::GetMD5(CString(path.c_str())).GetString()));
  std::transform(digest.begin(), digest.end(), digest.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  return digest.size() == 32 ? digest : std::string();
}

bool NamesPage(const std::vector<DiaryLogEntry>& rows, long long serial) {
  return std::any_of(rows.begin(), rows.end(), [serial](const DiaryLogEntry& row) { return row.SerialNumber == serial; });
}

// 0 stands for "no page", so a folder named "0" counts as none. Type 0 marks a folder, as in
// CXKliveDisk::ListRoot.
int PageFolderSerial(const std::wstring& name, int type) {
  int serial = 0;
  return type == 0 && ParseSerial(CTools::WideToAnsi(name), serial) ? serial : 0;
}

SideFolder::~SideFolder() {
  // Without a folder set there is nothing to delete, and the delete is not called with an empty
  // path.
  if (!folder.empty()) CTools::DeleteFolder(folder.c_str());
}

}  // namespace xkl
