/*
 * Turns the saved update documents into lists of files to fetch and decides what is already up to
 * date. Both parsers read numbered entries through ReadRecord and drop unsuitable names before a
 * path is built from them; the program document must also pass the version rule, while the
 * resource document is compared with the installed databases. Listed names become local paths or
 * addresses through two helpers, and digests settle whether a file is current. The update list is
 * owned by UpdateInfo and freed with FreeUpdateList.
 */
#include <cstring>

#include "foundation/MD5Checksum.h"
#include "foundation/XMLProfile.h"
#include "kernel/CodePage.h"
#include "kernel/Paths.h"
#include "monitor/UpdateCheck.h"

namespace {

constexpr size_t kNameLimit = 260;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A record from the three values of entry i; false when one is empty.
bool ReadRecord(CXMLProfile& profile, int i, UpdateFileRecord& record) {
  // Entries count from 0: i = 2 reads File2, Key2 and Size2.
  const std::string n = std::to_string(i);
  const std::string file = profile.GetString("Filelist", "File" + n, "");
  const std::string key = profile.GetString("Filelist", "Key" + n, "");
  const std::string size = profile.GetString("Filelist", "Size" + n, "");
  if (file.empty() || key.empty() || size.empty()) return false;
  // Zeroing sets pNext to null and supplies the terminator that strncpy leaves out when it copies
  // the full 259 characters.
  std::memset(&record, 0, sizeof record);
  // Texts that do not fit keep their first characters; such a name is
  // refused as not plain and such a digest matches nothing.
  std::strncpy(record.szFileName, file.c_str(), sizeof record.szFileName - 1);
  std::strncpy(record.szMD5, key.c_str(), sizeof record.szMD5 - 1);
  // Text that does not start with a number gives 0, and the record is still kept.
  record.nSize = static_cast<int>(std::atol(size.c_str()));
  return true;
}

bool Fits(const UpdateFileRecord& record) {
  // A cut text is exactly 259 characters long, so that length is refused and 258 is the longest
  // accepted.
  return std::strlen(record.szFileName) < kNameLimit - 1 && std::strlen(record.szMD5) < kNameLimit - 1;
}

}  // namespace

void FreeUpdateList(UpdateFileRecord*& head) {
  while (head) {
    // The link is read before its record is deleted. As head is a reference, the caller's pointer
    // ends null.
    UpdateFileRecord* next = head->pNext;
    delete head;
    head = next;
  }
}

BOOL ParseVersionString(const std::string& text, FileVersion& version) {
  if (text.size() < 7) return FALSE;
  FileVersion parsed;
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != '.') return FALSE;
      ++pos;
    }
    const size_t start = pos;
    unsigned long value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      value = value * 10 + static_cast<unsigned long>(text[pos] - '0');
      // Checking after each digit keeps value at 655359 at most before it is refused, so long
      // digit runs cannot overflow.
      if (value > 65535) return FALSE;
      ++pos;
    }
    // No digit was read, as in "1..2.34".
    if (pos == start) return FALSE;
    parsed.part[i] = static_cast<DWORD>(value);
  }
  if (pos != text.size()) return FALSE;
  version = parsed;
  return TRUE;
}

bool IsNewerVersion(const FileVersion& installed, const FileVersion& offered) {
  for (int i = 0; i < 4; ++i) {
    if (offered.part[i] != installed.part[i]) return offered.part[i] > installed.part[i];
  }
  return false;
}

bool IsPlainListedName(const std::string& name) {
  if (name.empty() || name.size() >= kNameLimit - 1) return false;
  // Only one leading backslash is skipped; a second would start an empty segment. "\Data\Res.dat"
  // is checked as "Data" and "Res.dat", and a lone "\" is refused below.
  size_t pos = name[0] == '\\' ? 1 : 0;
  if (pos == name.size()) return false;
  for (;;) {
    size_t end = pos;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string segment = name.substr(pos, end - pos);
    if (!platform::IsPlainName(platform::FromUtf8(segment))) return false;
    for (char c : segment) {
      // The cast matters where char is signed: bytes of non-ASCII UTF-8 letters would be negative
      // and wrongly count as control characters.
      if (c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    if (end == name.size()) return true;
    pos = end + 1;
  }
}

bool IsDigestText(const std::string& digest) {
  if (digest.size() != 32) return false;
  for (char c : digest) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool FileMatchesDigest(const std::wstring& path, const std::string& digest) {
  // This test must come first, or an empty listed digest would equal the empty text of an
  // unreadable file.
  if (!IsDigestText(digest)) return false;
  // An unreadable file digests to the empty text, which is never a digest.
  const CString actual = CMD5Checksum::GetMD5(CString(path.c_str()));
  return platform::ToUtf8(actual.GetString()) == digest;
}

std::wstring ListedLocalPath(const std::wstring& folder, const std::string& name) {
  std::wstring relative = platform::FromUtf8(name);
  // "\Data\Res.dat" becomes "Data/Res.dat"; the leading slash goes so that the name is joined as a
  // relative one.
  for (wchar_t& c : relative) {
    if (c == L'\\') c = L'/';
  }
  while (!relative.empty() && relative[0] == L'/') relative.erase(0, 1);
  return platform::JoinPath(folder, relative);
}

std::wstring ListedUrl(const std::wstring& folderUrl, const std::string& name) {
  std::wstring url = folderUrl;
  while (!url.empty() && (url.back() == L'/' || url.back() == L'\\')) url.pop_back();
  std::wstring relative = platform::FromUtf8(name);
  for (wchar_t& c : relative) {
    if (c == L'\\') c = L'/';
  }
  // Exactly one slash joins the parts, whether the name is "\Setup.exe" or "Update.xml", because
  // the folder's trailing ones were cut.
  if (relative.empty() || relative[0] != L'/') url += L'/';
  return url + relative;
}

int ParseUpdateXml(const std::wstring& documentPath, const FileVersion* installed, UpdateInfo& info) {
  // The old list goes before anything can return, so a refused document leaves an empty list. The
  // other fields then keep their earlier values, and only the result tells whether they apply.
  FreeUpdateList(info.pFileList);
  CXMLProfile profile(documentPath);
  const std::string versionText = profile.GetString("Version", "Key", "");
  if (versionText.size() < 7 || !installed) return 0;
  FileVersion offered;
  if (!ParseVersionString(versionText, offered) || !IsNewerVersion(*installed, offered)) return 0;

  info.nSupportOS = profile.GetInt("SupportOS", "Key", 0);
  // With another value the fields and list are still filled, but the result stays 0.
  int result = info.nSupportOS == 1 ? 1 : 0;
  info.nDate = profile.GetInt("Date", "Key", 0);
  info.nVerType = profile.GetInt("VerType", "Key", 0);
  info.nForceRunning = profile.GetInt("ForceRunning", "Key", 0);
  info.nCount = profile.GetInt("Filelist", "Count", 0);

  bool packageListed = false;
  for (int i = 0; i < info.nCount; ++i) {
    UpdateFileRecord record;
    // An incomplete entry ends the list, while an unsuitable name is only skipped: with Count 5
    // and no File3, entries 0 to 2 are read and 4 is never looked at.
    if (!ReadRecord(profile, i, record)) break;
    if (!Fits(record) || !IsPlainListedName(record.szFileName)) continue;
    if (i == 0) packageListed = true;
    auto* node = new UpdateFileRecord(record);
    // Files 0, 1, 2 end up linked as 2, 1, 0, which puts the package last for the walks that leave
    // its path behind.
    node->pNext = info.pFileList;
    info.pFileList = node;
  }
  // The package is the document's first file; without it there is nothing
  // to run, so nothing to update.
  if (!packageListed) result = 0;
  return result;
}

std::wstring ReplaceExtensionWithDb(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  const size_t dot = path.find_last_of(L'.');
  // A dot before the last separator belongs to a folder: "v1.2/Res" becomes "v1.2/Res.db", while
  // "Data/Res.dat" becomes "Data/Res.db".
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return path + L".db";
  return path.substr(0, dot + 1) + L"db";
}

BOOL IsResourceCurrent(const std::wstring& programFolder, const std::string& name, const std::string& digest) {
  const std::wstring installed = ReplaceExtensionWithDb(ListedLocalPath(programFolder, name));
  // OPEN_EXISTING neither creates nor empties the file. Share mode 0 refuses other opens, so the
  // handle is closed before the digest is read.
  HANDLE file = CreateFileW(installed.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  CloseHandle(file);
  return FileMatchesDigest(installed, digest) ? TRUE : FALSE;
}

BOOL ParseResourceList(const std::wstring& documentPath, const std::wstring& programFolder,
                       std::vector<UpdateFileRecord>& records) {
  records.clear();
  CXMLProfile profile(documentPath);
  if (profile.GetInt("SupportOS", "Key", 0) != 1) return FALSE;
  const int count = profile.GetInt("Filelist", "Count", 0);
  for (int i = 0; i < count; ++i) {
    UpdateFileRecord record;
    if (!ReadRecord(profile, i, record)) break;
    if (!Fits(record) || !IsPlainListedName(record.szFileName)) continue;
    // A database that is missing or cannot be opened for writing counts as stale, just like one
    // with another digest.
    if (!IsResourceCurrent(programFolder, record.szFileName, record.szMD5)) records.push_back(record);
  }
  return records.empty() ? FALSE : TRUE;
}

BOOL UpdateDownloadNeeded(UpdateInfo& info, const std::wstring& downloadFolder) {
  for (UpdateFileRecord* node = info.pFileList; node; node = node->pNext) {
    const std::wstring path = ListedLocalPath(downloadFolder, node->szFileName);
    // The path is set before the comparison: with files linked 2, 1, 0 and file 1 damaged, it
    // stays on file 1 and TRUE is returned. An empty list returns FALSE and leaves the path alone.
    info.strPackagePath = CString(path.c_str());
    if (!FileMatchesDigest(path, node->szMD5)) return TRUE;
  }
  return FALSE;
}
