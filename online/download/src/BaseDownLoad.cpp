#include "online/BaseDownLoad.h"

#include <algorithm>
#include <charconv>
#include <mutex>

#include <tinyxml.h>

#include "HttpFile.h"
#include "foundation/MD5Checksum.h"
#include "foundation/ProgressDlg.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "kernel/Paths.h"

namespace download {

bool IsPlainRelativePath(const std::wstring& name) {
  if (name.empty()) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of(L"\\/", start);
    const std::wstring segment = name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (!platform::IsPlainName(segment) || segment.find(L':') != std::wstring::npos) {
      return false;
    }
    if (end == std::wstring::npos) return true;
    start = end + 1;
  }
}

}  // namespace download

namespace {

constexpr DWORD kChunk = 65535;
constexpr DWORD kChunkPauseMs = 50;
constexpr DWORD kStartPauseMs = 200;
constexpr DWORD kWindowLookMs = 20;

std::mutex g_rootLock;
std::wstring g_localRoot;

std::wstring LocalRoot() {
  std::wstring root;
  {
    std::lock_guard<std::mutex> hold(g_rootLock);
    root = g_localRoot;
  }
  if (root.empty()) root = CTools::ExeFolder();
  if (!root.empty() && root.back() != L'/' && root.back() != L'\\') root += L'/';
  return root;
}

// A decimal count or size: digits only (a sign is allowed for the count),
// else nothing.
bool ParseDecimal(const std::string& text, long long& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last;
}

// A listed path as a local one.
std::wstring LocalPath(const CString& name) {
  std::wstring path = name.GetString();
  std::replace(path.begin(), path.end(), L'\\', L'/');
  return path;
}

}  // namespace

CBaseDownLoad::CBaseDownLoad() = default;

CBaseDownLoad::~CBaseDownLoad() {
  // The thread reads this object's strings and list: it ends first.
  Stop();
}

void CBaseDownLoad::SetLocalRoot(const std::wstring& folder) {
  std::lock_guard<std::mutex> hold(g_rootLock);
  g_localRoot = folder;
}

void CBaseDownLoad::SetSingleFile(CString name) { m_strSingleFile = name; }

BOOL CBaseDownLoad::SetUrls() { return FALSE; }

BOOL CBaseDownLoad::ParseIndex() { return FALSE; }

BOOL CBaseDownLoad::MakeUrls(const wchar_t* kindFolder) {
  m_strLocalFolder = LocalRoot() + kindFolder + L"/";
  const std::wstring root = download::UpdateRoot();
  if (root.empty()) {
    // No update server is configured: nothing will be asked.
    m_strBaseUrl.clear();
    m_strIndexUrl.clear();
  } else {
    m_strBaseUrl = root + L"//update\\Resource\\" + kindFolder + L"\\";
    m_strIndexUrl = m_strBaseUrl + L"Update.xml";
  }
  return !m_strBaseUrl.empty() && !m_strLocalFolder.empty();
}

bool CBaseDownLoad::LoadIndex() {
  m_index.clear();
  CXMLProfile profile(m_strLocalFolder + L"Update.xml");
  const TiXmlDocument* document = profile.GetDocument();
  if (!document) return false;
  // Every Config element of a section, wherever it stands, as the profile's
  // own lookups find them; the first item of a key wins.
  struct Walker : TiXmlVisitor {
    std::map<std::string, std::map<std::string, std::string>>* index = nullptr;
    bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute*) override {
      if (element.ValueStr() != "Config") return true;
      const char* section = element.Attribute("Section");
      if (!section) return true;
      auto& items = (*index)[section];
      for (const TiXmlElement* item = element.FirstChildElement("Item"); item;
           item = item->NextSiblingElement("Item")) {
        const char* key = item->Attribute("Key");
        const char* value = item->Attribute("Value");
        if (!key) continue;
        items.emplace(key, value ? value : "");
      }
      return true;
    }
  } walker;
  walker.index = &m_index;
  document->Accept(&walker);
  return true;
}

std::string CBaseDownLoad::IndexValue(const std::string& section, const std::string& key) const {
  const auto found = m_index.find(section);
  if (found == m_index.end()) return std::string();
  const auto item = found->second.find(key);
  return item == found->second.end() ? std::string() : item->second;
}

bool CBaseDownLoad::AddEntry(const std::string& file, const std::string& key, const std::string& size) {
  if (file.empty() || key.empty() || size.empty()) return false;
  long long bytes = 0;
  if (!ParseDecimal(size, bytes) || bytes < 0 || bytes > 0x7FFFFFFF) return false;
  const std::wstring name = CTools::AnsiToWide(file);
  // A listed name becomes a local file name only when it stays inside the
  // kind's folder.
  if (!download::IsPlainRelativePath(name)) return false;
  UpdateFileEntry entry;
  entry.strFile = name.c_str();
  entry.strLocalName = entry.strFile;
  entry.nSize = static_cast<int>(bytes);
  entry.strKey = CTools::AnsiToWide(key).c_str();
  m_files.push_back(entry);
  return true;
}

CString CBaseDownLoad::ReadFileEntry(int index, CString filter) {
  const std::string n = std::to_string(index);
  const std::string file = IndexValue("Filelist", "File" + n);
  const std::string key = IndexValue("Filelist", "Key" + n);
  const std::string size = IndexValue("Filelist", "Size" + n);
  if (filter.IsEmpty()) {
    if (!AddEntry(file, key, size)) return CString();
    return m_files.back().strLocalName;
  }
  const std::wstring name = CTools::AnsiToWide(file);
  const size_t cut = name.find_first_of(L"\\/");
  const std::wstring tail = cut == std::wstring::npos ? name : name.substr(cut + 1);
  if (tail != filter.GetString()) return CString();
  if (!AddEntry(file, key, size)) return CString();
  return filter;
}

int CBaseDownLoad::ListedCount(const std::string& text) {
  long long count = 0;
  if (!ParseDecimal(text, count) || count < 0 || count > kMaxIndexEntries) return 0;
  return static_cast<int>(count);
}

void CBaseDownLoad::ParseFilelist(FilterMode mode) {
  if (!LoadIndex()) return;
  const int count = ListedCount(IndexValue("Filelist", "Count"));
  const CString filter = m_strSingleFile;
  for (int i = 0; i < count; ++i) {
    const CString result = ReadFileEntry(i, filter);
    if (filter.IsEmpty() || result != filter) continue;
    if (mode == kFirstMatch) break;
    if (mode == kMatchAndNext) {
      // The companion file (a frame's mask) is listed right after it.
      if (i + 1 < count) ReadFileEntry(i + 1, CString());
      break;
    }
  }
}

void CBaseDownLoad::Report(CProgressDlg* owner, int percent) {
  if (owner && ::IsWindow(owner->GetSafeHwnd())) owner->SetProgress(percent);
}

DWORD CBaseDownLoad::Run(LPVOID param) {
  auto* owner = static_cast<CProgressDlg*>(param);
  m_bSucceeded = FALSE;
  if (WaitForSingleObject(m_hStopEvent, kStartPauseMs) != WAIT_OBJECT_0) Fetch(owner);
  NotifyOwner(owner);
  return 0;
}

void CBaseDownLoad::Fetch(CProgressDlg* owner) {
  if (m_strBaseUrl.empty() || m_strLocalFolder.empty()) return;
  HINTERNET session = download::OpenSession();
  if (!session) return;
  struct SessionCloser {
    HINTERNET handle;
    ~SessionCloser() { InternetCloseHandle(handle); }
  } closer{session};

  // The index is kept in the local folder, replaced only by a whole one.
  const std::wstring indexPath = m_strLocalFolder + L"Update.xml";
  const std::wstring indexTemp = download::TempNameFor(indexPath);
  download::FetchOptions indexOptions;
  indexOptions.chunk = kChunk;
  indexOptions.stopEvent = m_hStopEvent;
  if (download::FetchToFile(session, m_strIndexUrl, indexTemp, indexOptions) != download::Fetched::kOk) return;
  if (!download::InstallFile(indexTemp, indexPath)) return;

  m_files.clear();
  ParseIndex();
  uint64_t total = 0;
  for (const UpdateFileEntry& entry : m_files) total += static_cast<uint64_t>(entry.nSize);
  if (IsStopRequested()) return;
  if (!m_files.empty()) CTools::CreateFolder(m_strLocalFolder.c_str());

  const size_t count = m_files.size();
  uint64_t done = 0;
  size_t installed = 0;
  bool failed = false;
  for (size_t n = 0; n < count; ++n) {
    if (IsStopRequested()) {
      failed = true;
      break;
    }
    const UpdateFileEntry& entry = m_files[n];
    const std::wstring target = m_strLocalFolder + LocalPath(entry.strLocalName);
    CTools::CreateParentFolders(target.c_str());
    const std::wstring temp = download::TempNameFor(target);
    download::FetchOptions options;
    options.chunk = kChunk;
    options.pauseMs = kChunkPauseMs;
    options.stopEvent = m_hStopEvent;
    // A listed size bounds the file; a listed 0 only weighs the progress.
    options.limit = entry.nSize > 0 ? static_cast<uint64_t>(entry.nSize) : download::kUnlistedFileLimit;
    options.onChunk = [&](DWORD got, uint64_t) {
      done += got;
      // Sizes only weight the progress; without any, files count.
      const uint64_t percent = total ? done * 100 / total : n * 100 / count;
      Report(owner, static_cast<int>(std::min<uint64_t>(percent, 100)));
    };
    const download::Fetched fetched =
        download::FetchToFile(session, m_strBaseUrl + entry.strFile.GetString(), temp, options);
    if (fetched == download::Fetched::kOpenFailed || fetched == download::Fetched::kCreateFailed) {
      // This file is missing on the server or cannot be made here: the
      // others still come.
      failed = true;
      continue;
    }
    if (fetched != download::Fetched::kOk) {
      failed = true;
      break;
    }
    if (CMD5Checksum::GetMD5(CString(temp.c_str())) != entry.strKey) {
      // The installed file stays, and no later file is fetched.
      DeleteFileW(temp.c_str());
      failed = true;
      break;
    }
    if (!download::InstallFile(temp, target)) {
      failed = true;
      break;
    }
    ++installed;
  }
  m_bSucceeded = !failed && installed > 0 && installed == count && !IsStopRequested();
}

BOOL CBaseDownLoad::NotifyOwner(CProgressDlg* owner) {
  if (!owner) return TRUE;
  // A run that ends before the starter's window is up waits for it: a post
  // to no window would leave the window open for good.
  HWND window = WaitForProgressWindow(owner, 0, kWindowLookMs, [this] { return IsStopRequested() != FALSE; });
  if (window) ::PostMessageW(window, UWM_THREAD_DONE, 0, m_bSucceeded ? 0 : 1);
  return TRUE;
}
