// The cloud-disk library's entries as the client binds them: one process-wide
// pointer per entry, rebound by every client's construction from its own
// library handle (the same library, so the same values), and the small
// helpers the client and its transfers share.
#pragma once

#include <string>

#include "kernel/OleAuto.h"
#include "sdk/XLiveSdk.h"

namespace xkl {

struct Entries {
  PFN_XLIVE_Init Init;
  PFN_XLIVE_Destory Destory;
  PFN_XLIVE_GetErrorInfo GetErrorInfo;
  PFN_XLIVE_GetTempToken GetTempToken;
  PFN_XLIVE_GetAuthorize GetAuthorize;
  PFN_XLIVE_GetAccessToken GetAccessToken;
  PFN_XLIVE_RegisterUser RegisterUser;
  PFN_XLIVE_AccountInfo AccountInfo;
  PFN_XLIVE_Metadata Metadata;
  PFN_XLIVE_Delete Delete;
  PFN_XLIVE_Move Move;
  PFN_XLIVE_CreateFolder CreateFolder;
  PFN_XLIVE_Copy Copy;
  PFN_XLIVE_Shares Shares;
  PFN_XLIVE_History History;
  PFN_XLIVE_Upload Upload;
  PFN_XLIVE_Download Download;
  PFN_XLIVE_GetFilesNum GetFilesNum;
  PFN_XLIVE_GetFileType GetFileType;
  PFN_XLIVE_GetFileId GetFileId;
  PFN_XLIVE_GetFolderPath GetFolderPath;
  PFN_XLIVE_GetFolderHash GetFolderHash;
  PFN_XLIVE_GetFileCreateTime GetFileCreateTime;
  PFN_XLIVE_GetFileModifyTime GetFileModifyTime;
  PFN_XLIVE_GetFileName GetFileName;
  PFN_XLIVE_GetFileRev GetFileRev;
  PFN_XLIVE_GetFileSize GetFileSize;
  PFN_XLIVE_GetFileIsDeleted GetFileIsDeleted;
  PFN_XLIVE_QueryProgress QueryProgress;
  PFN_XLIVE_CancelTransport CancelTransport;
  PFN_XLIVE_DestoryFiles DestoryFiles;
  // The conditional upload and removal, and the tags they compare.
  PFN_XLIVE_UploadIf UploadIf;
  PFN_XLIVE_GetLastTag GetLastTag;
  PFN_XLIVE_DeleteIf DeleteIf;
  // The change log's replacement, and the stop a run's requests obey
  // (optional: without them the log goes with UploadIf, and no request
  // ends before its time).
  PFN_XLIVE_ReplaceIf ReplaceIf;
  PFN_XLIVE_SetStopCheck SetStopCheck;
  // Where the locks held are noted, and how the server lets a file be held.
  PFN_XLIVE_KeepLocks KeepLocks;
  PFN_XLIVE_GetHoldWay GetHoldWay;
};

// The process-wide entry pointers.
extern Entries g_sdk;

// True when every entry the client calls is bound.
bool EntriesBound();

// An out-text of the library: released when it goes, read or not.
class OutText {
 public:
  OutText() = default;
  ~OutText() { ::SysFreeString(m_text); }
  OutText(const OutText&) = delete;
  OutText& operator=(const OutText&) = delete;
  BSTR* operator&() { return &m_text; }
  std::wstring str() const { return m_text ? std::wstring(m_text) : std::wstring(); }

 private:
  BSTR m_text = nullptr;
};

// A text the program hands to the library for one call.
class InText {
 public:
  explicit InText(const std::wstring& text) : m_text(::SysAllocString(text.c_str())) {}
  ~InText() { ::SysFreeString(m_text); }
  InText(const InText&) = delete;
  InText& operator=(const InText&) = delete;
  operator const WCHAR*() const { return m_text ? m_text : L""; }

 private:
  BSTR m_text;
};

// The user's temporary folder, ending with a separator.
std::wstring TempFolder();

}  // namespace xkl
