#include "diary/model/ExportImgThread.h"

#include <cstring>
#include <string>

#include "diary/model/GetDiaryEditRes.h"
#include "foundation/ProgressDlg.h"
#include "foundation/Tools.h"

namespace {

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// True when both files can be read and hold the same bytes.
bool SameContent(const std::wstring& a, const std::wstring& b) {
  HANDLE fa = CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (fa == INVALID_HANDLE_VALUE) return false;
  HANDLE fb = CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (fb == INVALID_HANDLE_VALUE) {
    CloseHandle(fa);
    return false;
  }
  bool same = GetFileSize(fa, nullptr) == GetFileSize(fb, nullptr);
  static const DWORD kChunk = 64 * 1024;
  std::string ba(kChunk, '\0');
  std::string bb(kChunk, '\0');
  while (same) {
    DWORD ra = 0;
    DWORD rb = 0;
    if (!ReadFile(fa, ba.data(), kChunk, &ra, nullptr) || !ReadFile(fb, bb.data(), kChunk, &rb, nullptr) || ra != rb) {
      same = false;
      break;
    }
    if (ra == 0) break;
    same = std::memcmp(ba.data(), bb.data(), ra) == 0;
  }
  CloseHandle(fa);
  CloseHandle(fb);
  return same;
}

// Where a chosen file goes in the destination folder: its own name, or when
// a different file has that name, "name(1).ext", "name(2).ext" … (a copy
// made by an earlier import of the same file is taken again). Sets *fresh
// when the place is free, so the file still has to be copied there.
std::wstring ImportTarget(const std::wstring& folder, const std::wstring& source, bool* fresh) {
  const size_t cut = source.find_last_of(L"/\\");
  const std::wstring name = cut == std::wstring::npos ? source : source.substr(cut + 1);
  const size_t dot = name.rfind(L'.');
  const std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
  const std::wstring ext = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
  for (int n = 0; n < 10000; ++n) {
    const std::wstring target = folder + (n == 0 ? name : stem + L"(" + std::to_wstring(n) + L")" + ext);
    if (!FileExists(target)) {
      *fresh = true;
      return target;
    }
    if (SameContent(source, target)) {
      *fresh = false;
      return target;
    }
  }
  *fresh = false;
  return std::wstring();
}

}  // namespace

CExportImgThread::CExportImgThread() = default;

CExportImgThread::~CExportImgThread() {
  // Run reads nothing of this object but the stop event, which the base
  // closes after its own Stop; stopping here keeps the order explicit.
  Stop();
}

DWORD CExportImgThread::Run(LPVOID param) {
  auto* block = static_cast<ExportImgParam*>(param);
  if (!block) return 0;
  Sleep(100);

  // Imports of every kind go under the person's own data folder.
  std::wstring folder;
  bool haveFolder = block->pResLib && block->nKind >= 0 && block->nKind < RES_KIND_COUNT &&
                    block->pResLib->GetRootFolder(RES_KIND_USERPHOTO, folder) == 0 &&
                    block->pResLib->AppendKindFolder(block->nKind, folder) == 0;
  if (haveFolder) CTools::CreateParentFolders(folder.c_str());

  const unsigned count = static_cast<unsigned>(block->files.size());
  unsigned done = 0;
  for (const CString& chosen : block->files) {
    if (IsStopRequested()) break;
    const std::wstring source = chosen.GetString();
    bool registered = false;
    if (haveFolder) {
      bool fresh = false;
      const std::wstring target = ImportTarget(folder, source, &fresh);
      const bool copied = !target.empty() && fresh && CopyFileW(source.c_str(), target.c_str(), TRUE);
      if (!target.empty() && FileExists(target)) {
        registered = block->pResLib->UpdateUserCache(block->nKind, CACHE_SOURCE_USER, ResPathList{target}) == 0;
        // A copy this import made and could not register is not left behind;
        // a file that was there before is never touched.
        if (!registered && copied) DeleteFileW(target.c_str());
      }
    }
    if (!registered) block->failedFiles.push_back(chosen);
    ++done;
    if (block->pProgressDlg) block->pProgressDlg->SetProgress(static_cast<int>(100u * done / count));
  }
  return 0;
}
