/*
 * Runs the update jobs: it saves and reads the update document, adds up the sizes the server
 * announces, downloads the listed files, and fetches and installs resource databases. CheckUpdate
 * fills the UpdateInfo whose list and dwTotalSize DownloadUpdateFiles then works from, so the
 * check comes first. FetchResourceFiles fills a cache folder from which InstallResourceFiles
 * copies, and both derive the same cache path from a record. Documents and installed copies are
 * written under a temporary name beside the target and renamed once complete, and a set stop event
 * ends the network loops early.
 */
#include "monitor/UpdateJobs.h"

#include "InetHandles.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "inet/WinInet.h"
#include "kernel/Paths.h"
#include "monitor/UpdateFiles.h"

namespace {

using monitorcore::InternetHandle;
using monitorcore::IsSet;

HINTERNET OpenSession() { return InternetOpenW(kUpdateAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0); }

// A server can answer with an error page, which opens like any other request, so the status has to
// be asked before the body or its length is used.
bool IsOk(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  return HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) &&
         status == 200;
}

}  // namespace

BOOL SaveUpdateDocument(const std::wstring& url, const std::wstring& path, DWORD chunk, DWORD pauseMs,
                        HANDLE stopEvent) {
  if (IsSet(stopEvent) || path.empty()) return FALSE;
  InternetHandle session(OpenSession());
  if (!session.handle) return FALSE;
  InternetHandle request(InternetOpenUrlW(session.handle, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0));
  if (!request.handle || !IsOk(request.handle)) return FALSE;
  DWORD announced = 0;
  DWORD size = sizeof announced;
  const bool hasLength = HttpQueryInfoW(request.handle, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                                        &announced, &size, nullptr) != FALSE;

  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(platform::NativePath(path)).parent_path(), ec);
  const std::wstring temp = path + L".~dl";
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  // A chunk of 0 falls back to the default, since an empty buffer could take in no bytes.
  std::vector<char> buffer(chunk ? chunk : kUpdateDocumentChunk);
  unsigned long long received = 0;
  bool whole = monitorcore::ReadBodyToFile(request.handle, file, buffer, stopEvent, &received, [&](DWORD) {
    return !(pauseMs && monitorcore::PauseStopped(stopEvent, pauseMs));
  });
  CloseHandle(file);
  // A body cut off early must not pass as the document: 900 bytes received of 1000 announced
  // fails. Without an announced length, the end of the body is all there is to go by.
  if (whole && hasLength && received != announced) whole = false;
  // The final name is touched only by this rename, so a failed save leaves an earlier document as
  // it was.
  if (whole && MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return TRUE;
  DeleteFileW(temp.c_str());
  return FALSE;
}

int CheckUpdate(UpdateInfo& info, const std::wstring& updateFolderUrl, const std::wstring& documentPath,
                const FileVersion* installed, HANDLE stopEvent) {
  info.dwTotalSize = 0;
  if (!SaveUpdateDocument(ListedUrl(updateFolderUrl, "Update.xml"), documentPath, kUpdateDocumentChunk,
                          kUpdateDocumentPauseMs, stopEvent)) {
    return 0;
  }
  const int result = ParseUpdateXml(documentPath, installed, info);
  if (result != 1) return result;
  InternetHandle session(OpenSession());
  if (!session.handle) return result;
  // A stop ends only the adding up. The result stays 1 and the total then covers the files asked
  // so far.
  for (const UpdateFileRecord* node = info.pFileList; node && !IsSet(stopEvent); node = node->pNext) {
    const std::wstring url = ListedUrl(updateFolderUrl, node->szFileName);
    // Only the headers are wanted: the body is dropped when the request closes.
    InternetHandle request(InternetOpenUrlW(session.handle, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0));
    // A file that gives no usable answer or length adds nothing, so the total can be lower than
    // what is downloaded later. ShowPercent caps the display at 100 for that case.
    if (!request.handle || !IsOk(request.handle)) continue;
    DWORD length = 0;
    DWORD size = sizeof length;
    if (HttpQueryInfoW(request.handle, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr)) {
      info.dwTotalSize += length;
    }
  }
  return result;
}

// Downloads in list order and gives up at the first file that fails; files finished before it stay
// in the folder.
BOOL DownloadUpdateFiles(UpdateInfo& info, const std::wstring& updateFolderUrl, const std::wstring& downloadFolder,
                         HANDLE stopEvent, BOOL* stopped, const std::function<void(int)>& showPercent) {
  if (stopped) *stopped = FALSE;
  DWORD running = 0;
  DownloadProgress progress;
  progress.total = info.dwTotalSize;
  // One counter runs through the whole job. With files of 100 and 200 bytes and a total of 300,
  // the first ends at 33 percent and the second goes on from there.
  progress.running = &running;
  progress.show = showPercent;
  for (UpdateFileRecord* node = info.pFileList; node; node = node->pNext) {
    if (IsSet(stopEvent)) {
      if (stopped) *stopped = TRUE;
      return FALSE;
    }
    const std::wstring path = ListedLocalPath(downloadFolder, node->szFileName);
    // Overwritten for each file, so after a full run it names the last node, which is where the
    // parser leaves the package.
    info.strPackagePath = CString(path.c_str());
    if (!DownloadFile(ListedUrl(updateFolderUrl, node->szFileName), path, node->szMD5,
                      static_cast<DWORD>(node->nSize), stopEvent, &progress)) {
      // DownloadFile returns the same FALSE for a stop and for a failure; the event tells them
      // apart.
      if (IsSet(stopEvent) && stopped) *stopped = TRUE;
      return FALSE;
    }
  }
  return TRUE;
}

int FetchResourceFiles(const std::vector<UpdateFileRecord>& records, const std::wstring& resourceFolderUrl,
                       const std::wstring& cacheFolder, HANDLE stopEvent) {
  int fetched = 0;
  DownloadProgress quiet;
  quiet.pauseMs = 0;
  for (const UpdateFileRecord& record : records) {
    if (IsSet(stopEvent)) break;
    // A listed \Base.dat is requested under that name but cached as Base.db.
    const std::wstring path = ReplaceExtensionWithDb(ListedLocalPath(cacheFolder, record.szFileName));
    if (DownloadFile(ListedUrl(resourceFolderUrl, record.szFileName), path, record.szMD5,
                     static_cast<DWORD>(record.nSize), stopEvent, &quiet)) {
      ++fetched;
    }
  }
  return fetched;
}

int InstallResourceFiles(const std::vector<UpdateFileRecord>& records, const std::wstring& cacheFolder,
                         const std::wstring& programFolder) {
  int installed = 0;
  for (const UpdateFileRecord& record : records) {
    const std::wstring from = ReplaceExtensionWithDb(ListedLocalPath(cacheFolder, record.szFileName));
    const std::wstring to = ReplaceExtensionWithDb(ListedLocalPath(programFolder, record.szFileName));
    // Only a verified copy is installed; a stale one from an earlier run is not.
    if (!FileMatchesDigest(from, record.szMD5)) continue;
    const std::wstring temp = to + L".~new";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(platform::NativePath(to)).parent_path(), ec);
    // The copy is checked again before the rename, so a file cut short or changed while copying
    // never replaces the installed database.
    if (CopyFileW(from.c_str(), temp.c_str(), FALSE) && FileMatchesDigest(temp, record.szMD5) &&
        MoveFileExW(temp.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      ++installed;
      continue;
    }
    DeleteFileW(temp.c_str());
  }
  return installed;
}
