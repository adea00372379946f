// The cloud-disk client: binding the library, the context and its access-token
// pair, the three-step sign-in, the account's stored pair and the root listing.
#include "online/XKliveDisk.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "TransferKit.h"
#include "XKliveDiskSdk.h"
#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "kernel/Files.h"
#include "kernel/Modules.h"
#include "kernel/Sync.h"
#include "kernel/Paths.h"
#include "kernel/ServiceSettings.h"
#include "online/NetDiskDBInfo.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"

namespace xkl {

// One table for all clients in the process. It is not cleared when a client goes, so a filled
// entry alone does not show that the library is still loaded; the members test their own m_hSdk as
// well.
Entries g_sdk = {};

// Lists the entries that Ready vouches for. The ones left out, such as SetStopCheck, must be
// tested where they are called, and a new call without its own test needs its entry added here.
bool EntriesBound() {
  const Entries& e = g_sdk;
  return e.Init && e.Destory && e.GetErrorInfo && e.GetTempToken && e.GetAuthorize && e.GetAccessToken &&
         e.AccountInfo && e.Metadata && e.GetFilesNum && e.GetFileName && e.GetFileSize && e.GetFileModifyTime &&
         e.GetFileId && e.GetFileType && e.DestoryFiles && e.CreateFolder && e.Upload && e.Download && e.Delete &&
         e.UploadIf && e.GetLastTag && e.DeleteIf && e.KeepLocks && e.GetHoldWay;
}

// The result ends in a separator, so callers can append a name directly.
std::wstring TempFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  // GetTempPathW returns the length without the terminator when the path fits, and the size needed
  // with it when it does not; hence the second call with a larger buffer. If that does not fit
  // either, the length counts as 0 and the fallback applies.
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  std::wstring folder(buffer.data(), length < buffer.size() ? length : 0);
  if (folder.empty()) folder = L"/tmp/";
  if (folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
  return folder;
}

}  // namespace xkl

using xkl::g_sdk;
using xkl::InText;
using xkl::OutText;

namespace {

const wchar_t kNoError[] = L"No error";
// The program's consumer pair for the cloud-disk service.
const wchar_t kConsumerKey[] = L"Ov7eLk2dQ9mXa4Rt";
const wchar_t kConsumerSecret[] = L"s3Yd8VyA2zYe9SjT";
const wchar_t kAppFolder[] = L"app_folder";

// Why the cloud disk failed, for the person (below the operation's own text).
constexpr UINT kTextDiskTimedOut = 1760;
constexpr UINT kTextDiskUnreachable = 1761;
constexpr UINT kTextDiskRefusedAccount = 1762;
constexpr UINT kTextDiskServerError = 1763;  // %d: the HTTP status
constexpr UINT kTextDiskFailed = 1764;

// Another thread may be calling through the pointer while a new client binds
// the same library: an unchanged value is not written again.
template <class Pointer>
void Bind(HMODULE module, const char* name, Pointer& pointer) {
  // An entry the library lacks comes back as null and is stored as null, which EntriesBound then
  // reports. The step through a plain function type keeps compilers from warning about a cast
  // between unlike function types.
  const auto value = reinterpret_cast<Pointer>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
  if (pointer != value) pointer = value;
}

}  // namespace

// With kDeferred a stored pair is only marked as pending; otherwise LoadSdk asks the service about
// it before the constructor returns. Success is not reported here, so users test Ready.
CXKliveDisk::CXKliveDisk(PairCheck check)
    : m_pDBInfo(new CNetDiskDBInfo), m_pszConsumerKey(kConsumerKey), m_pszConsumerSecret(kConsumerSecret),
      m_strError(kNoError), m_bDeferPairCheck(check == PairCheck::kDeferred) {
  LoadSdk();
}

// A context without an access pair, for a client that has none stored or whose pair was dropped.
// Authorize can then sign in through it.
DWORD CXKliveDisk::OpenPlainContext() { return g_sdk.Init(m_pszConsumerKey, m_pszConsumerSecret, kAppFolder, L"", L""); }

CXKliveDisk::~CXKliveDisk() {
  delete m_pDBInfo;
  m_pDBInfo = nullptr;
  // The context goes before the library: Destory is code inside it and could not be called after
  // FreeLibrary.
  if (m_hContext && g_sdk.Destory) g_sdk.Destory(m_hContext);
  m_hContext = 0;
  if (m_hSdk) ::FreeLibrary(m_hSdk);
  m_hSdk = nullptr;
  m_strError = kNoError;
}

// Binds the library, looks up the current person's stored pair and opens a context with it, or a
// plain one when there is none. The result is 0 even when the library is absent; m_hSdk and
// m_hContext then stay empty and Ready is false.
int CXKliveDisk::LoadSdk() {
  m_hSdk = ::LoadLibraryW(L"xlivesdk.dll");
  if (m_hSdk) {
    // Every construction binds the entries again from its own handle.
    Bind(m_hSdk, "XLIVE_Init", g_sdk.Init);
    Bind(m_hSdk, "XLIVE_Destory", g_sdk.Destory);
    Bind(m_hSdk, "XLIVE_GetErrorInfo", g_sdk.GetErrorInfo);
    Bind(m_hSdk, "XLIVE_GetTempToken", g_sdk.GetTempToken);
    Bind(m_hSdk, "XLIVE_GetAuthorize", g_sdk.GetAuthorize);
    Bind(m_hSdk, "XLIVE_GetAccessToken", g_sdk.GetAccessToken);
    Bind(m_hSdk, "XLIVE_RegisterUser", g_sdk.RegisterUser);
    Bind(m_hSdk, "XLIVE_AccountInfo", g_sdk.AccountInfo);
    Bind(m_hSdk, "XLIVE_Metadata", g_sdk.Metadata);
    Bind(m_hSdk, "XLIVE_Delete", g_sdk.Delete);
    Bind(m_hSdk, "XLIVE_Move", g_sdk.Move);
    Bind(m_hSdk, "XLIVE_CreateFolder", g_sdk.CreateFolder);
    Bind(m_hSdk, "XLIVE_Copy", g_sdk.Copy);
    Bind(m_hSdk, "XLIVE_Shares", g_sdk.Shares);
    Bind(m_hSdk, "XLIVE_History", g_sdk.History);
    Bind(m_hSdk, "XLIVE_Upload", g_sdk.Upload);
    Bind(m_hSdk, "XLIVE_Download", g_sdk.Download);
    Bind(m_hSdk, "XLIVE_GetFilesNum", g_sdk.GetFilesNum);
    Bind(m_hSdk, "XLIVE_GetFileType", g_sdk.GetFileType);
    Bind(m_hSdk, "XLIVE_GetFileId", g_sdk.GetFileId);
    Bind(m_hSdk, "XLIVE_GetFolderPath", g_sdk.GetFolderPath);
    Bind(m_hSdk, "XLIVE_GetFolderHash", g_sdk.GetFolderHash);
    Bind(m_hSdk, "XLIVE_GetFileCreateTime", g_sdk.GetFileCreateTime);
    Bind(m_hSdk, "XLIVE_GetFileModifyTime", g_sdk.GetFileModifyTime);
    Bind(m_hSdk, "XLIVE_GetFileName", g_sdk.GetFileName);
    Bind(m_hSdk, "XLIVE_GetFileRev", g_sdk.GetFileRev);
    Bind(m_hSdk, "XLIVE_GetFileSize", g_sdk.GetFileSize);
    Bind(m_hSdk, "XLIVE_GetFileIsDeleted", g_sdk.GetFileIsDeleted);
    Bind(m_hSdk, "XLIVE_QueryProgress", g_sdk.QueryProgress);
    Bind(m_hSdk, "XLIVE_CancelTransport", g_sdk.CancelTransport);
    Bind(m_hSdk, "XLIVE_DestoryFiles", g_sdk.DestoryFiles);
    Bind(m_hSdk, "XLIVE_UploadIf", g_sdk.UploadIf);
    Bind(m_hSdk, "XLIVE_GetLastTag", g_sdk.GetLastTag);
    Bind(m_hSdk, "XLIVE_DeleteIf", g_sdk.DeleteIf);
    Bind(m_hSdk, "XLIVE_ReplaceIf", g_sdk.ReplaceIf);
    Bind(m_hSdk, "XLIVE_SetStopCheck", g_sdk.SetStopCheck);
    Bind(m_hSdk, "XLIVE_KeepLocks", g_sdk.KeepLocks);
    Bind(m_hSdk, "XLIVE_GetHoldWay", g_sdk.GetHoldWay);
  }

  NetDiskRecord record;
  if (CPerson* person = CPerson::GetCurrent()) {
    // LoadToken finds the account by this name, so it is set first. Without a current person the
    // record stays empty and the context is a plain one.
    record.UserName = person->m_strUserName;
    LoadToken(record);
  }

  if (m_hSdk && g_sdk.Init) {
    if (!record.NetDiskSid.empty() && !record.NetDiskSecret.empty()) {
      const std::wstring token = CTools::AnsiToWide(record.NetDiskSid);
      const std::wstring secret = CTools::AnsiToWide(record.NetDiskSecret);
      m_hContext = g_sdk.Init(m_pszConsumerKey, m_pszConsumerSecret, kAppFolder, token.c_str(), secret.c_str());
      if (m_hContext == 0) {
        if (g_sdk.Destory) g_sdk.Destory(0);
        m_hContext = OpenPlainContext();
      } else {
        // The context exists, but the service has not yet accepted the pair. m_bAuthorized waits
        // for ConfirmPair.
        m_bPairPending = 1;
        if (!m_bDeferPairCheck) ConfirmPair();
      }
    } else {
      m_hContext = OpenPlainContext();
    }
  }
  m_strError = kNoError;
  return 0;
}

// Three outcomes: the account answers and the pair is confirmed; the service refuses it and
// DropRefusedPair changes to a plain context; or there is no clear answer, and the pair stays
// pending for a later check. It returns 0 for the first and also when nothing was pending, else 1.
int CXKliveDisk::ConfirmPair() {
  if (!m_bPairPending) return 0;
  m_bPairPending = 0;
  int quota = 0;
  OutText info;
  if (g_sdk.AccountInfo && g_sdk.AccountInfo(m_hContext, &quota, &info, 0) == 0) {
    m_bAuthorized = 1;
    // Kept so that Authorize can notice when the configured address is no longer the one this pair
    // was checked at.
    m_strPairAddress = DiskAddress();
    return 0;
  }
  // A pair the service rejects: start over without one.
  if (DropRefusedPair()) return 1;
  // No folder at the address, or no answer: the pair is not what was
  // refused, and the next run checks it again.
  m_bPairPending = 1;
  m_strError = FirstContactError(L"auth token failed");
  return 1;
}

// For the first request to the disk, where a 404 means that the folder at the address itself is
// missing. It reads the failure of the last call, so it belongs directly after it.
std::wstring CXKliveDisk::FirstContactError(const wchar_t* otherwise) {
  const int failure = LastFailure();
  if (failure == 404) return kDiskFolderMissing;
  if (failure == XLIVE_FAILURE_CONNECT) return kDiskUnreachable;
  return otherwise;
}

// Does nothing unless the last call ended in 401 or 403. That is asked first, because the answer
// lives in the context destroyed next.
bool CXKliveDisk::DropRefusedPair() {
  if (LastFailure() != 401 && LastFailure() != 403) return false;
  if (g_sdk.Destory) g_sdk.Destory(m_hContext);
  m_hContext = OpenPlainContext();
  // The stop check was set on the old context, so the new one needs it again, or a stop would no
  // longer reach the library.
  ApplyStop();
  m_bAuthorized = 0;
  m_bPairPending = 0;
  m_strError = kLoginRefused;
  return true;
}

std::wstring CXKliveDisk::DiskAddress() { return platform::ServiceSetting(L"CloudDisk", L"Url"); }

bool CXKliveDisk::Ready() const { return m_hSdk && m_hContext != 0 && xkl::EntriesBound(); }

void CXKliveDisk::FetchSdkError(std::wstring* text) {
  OutText error;
  if (m_hSdk && m_hContext && g_sdk.GetErrorInfo) g_sdk.GetErrorInfo(m_hContext, &error);
  if (text) *text = error.str();
}

// A record without a user name has no account to be saved under and is passed over.
int CXKliveDisk::SaveToken(NetDiskRecord& record) {
  if (!record.UserName.empty()) {
    CBasicInfoStore accounts(CAppConfig::GetUsersRoot());
    if (accounts.m_pBasicInfo) accounts.m_pBasicInfo->SaveNetDisk(record);
  }
  m_strError = kNoError;
  return 0;
}

int CXKliveDisk::LoadToken(NetDiskRecord& record) {
  CBasicInfoStore accounts(CAppConfig::GetUsersRoot());
  if (accounts.m_pBasicInfo) accounts.m_pBasicInfo->LoadNetDisk(record.UserName, record);
  m_strError = kNoError;
  return 0;
}

// Success does not prove that the service knows the pair: a pending one is accepted without any
// request, and the caller is expected to run ConfirmPair. Only a client with neither a confirmed
// nor a pending pair goes through the sign-in.
int CXKliveDisk::Authorize(NetDiskRecord& record) {
  // A pair checked at another address (the disk moved) is checked again
  // where the disk is now, as a stored one is.
  if (m_bAuthorized && m_strPairAddress != DiskAddress()) {
    m_bAuthorized = 0;
    m_bPairPending = 1;
  }
  // A stored pair not checked yet is taken as it is: the run checks it first.
  if (m_bAuthorized || m_bPairPending) {
    m_strError = kNoError;
    return 0;
  }
  // Each step feeds the next: the temporary token obtains the verifier, and token, secret and
  // verifier together are exchanged for the access pair. The exchange is skipped when GetAuthorize
  // fails.
  OutText tempToken, tempSecret, third, verifier, accessToken, accessSecret;
  bool ok = Ready();
  if (ok) {
    g_sdk.GetTempToken(m_hContext, InText(L""), &tempToken, &tempSecret, &third);
    ok = g_sdk.GetAuthorize(InText(tempToken.str()), &verifier) == 0;
  }
  if (ok) {
    ok = g_sdk.GetAccessToken(m_hContext, InText(tempToken.str()), InText(tempSecret.str()),
                              InText(verifier.str()), &accessToken, &accessSecret) == 0;
  }
  if (!ok) {
    FetchSdkError();
    m_strError = L"auth token failed";
    return 1;
  }
  record.NetDiskSid = CTools::WideToAnsi(accessToken.str());
  record.NetDiskSecret = CTools::WideToAnsi(accessSecret.str());
  // Stored with the account, so that the next client finds the pair in LoadSdk and skips the
  // sign-in.
  SaveToken(record);
  m_bAuthorized = 1;
  m_strPairAddress = DiskAddress();
  m_strError = kNoError;
  return 0;
}

int CXKliveDisk::ResetError() {
  m_strError = kNoError;
  return 0;
}

// Tells how the context's latest call ended: 0 for no failure, an HTTP status, or an XLIVE_FAILURE
// value. Ask before making another call. Without a context, or for a negative answer, it is
// XLIVE_FAILURE_OTHER.
int CXKliveDisk::LastFailure() {
  if (!m_hSdk || !m_hContext || !g_sdk.GetErrorInfo) return XLIVE_FAILURE_OTHER;
  OutText text;
  const int failure = g_sdk.GetErrorInfo(m_hContext, &text);
  return failure < 0 ? XLIVE_FAILURE_OTHER : failure;
}

// A cancelled call counts here too: like a timeout or a failed connection, it says nothing about
// what the disk holds.
bool CXKliveDisk::LostTheDisk() {
  const int failure = LastFailure();
  return failure == XLIVE_FAILURE_TIMEOUT || failure == XLIVE_FAILURE_CONNECT || failure == XLIVE_FAILURE_CANCELLED;
}

// Empty for a cancelled transfer, so the caller has nothing to show for a stop. Otherwise the
// headline, a line break and the reason.
std::wstring CXKliveDisk::FailureMessage(UINT headline) {
  const int failure = LastFailure();
  if (failure == XLIVE_FAILURE_CANCELLED) return std::wstring();
  UINT why = kTextDiskFailed;
  if (failure == XLIVE_FAILURE_TIMEOUT) {
    why = kTextDiskTimedOut;
  } else if (failure == XLIVE_FAILURE_CONNECT) {
    why = kTextDiskUnreachable;
  } else if (failure == 401 || failure == 403) {
    why = kTextDiskRefusedAccount;
  } else if (failure >= 100) {
    why = kTextDiskServerError;
  }
  std::wstring text = CTools::LoadResString(headline);
  text += L"\n";
  CString reason;
  reason.Format(CTools::LoadResString(why), failure);
  return text + reason.GetString();
}

// `names` and `types` are appended to, in step with each other, so pass them empty; `details` and
// `state` are replaced, and only on success. The result is 0, the library's own code, or -1 when
// the client is not ready.
int CXKliveDisk::ListFolder(const std::wstring& path, std::vector<std::wstring>& names, std::vector<int>* types,
                            std::string* state, std::vector<std::string>* details) {
  if (!Ready()) return -1;
  DWORD listing = 0;
  const int result = g_sdk.Metadata(m_hContext, InText(path), &listing, 1);
  if (result != 0) {
    // A failed call may still have handed out a listing, which has to be released all the same.
    if (listing) g_sdk.DestoryFiles(listing);
    return result;
  }
  int count = 0;
  g_sdk.GetFilesNum(listing, &count);
  std::vector<std::string> entries;
  for (int i = 0; i < count; ++i) {
    OutText name, modified, id;
    LONGLONG size = 0;
    // Set anew for each entry, so a getter that fills nothing leaves -1 rather than the type of
    // the entry before.
    int type = -1;
    g_sdk.GetFileName(listing, i, &name);
    g_sdk.GetFileSize(listing, i, &size);
    g_sdk.GetFileModifyTime(listing, i, &modified);
    g_sdk.GetFileId(listing, i, &id);
    g_sdk.GetFileType(listing, i, &type);
    names.push_back(name.str());
    if (types) types->push_back(type);
    // A weak tag (a server's for a file written within the last second) turns
    // strong a second later, the file unchanged.
    std::wstring tag = id.str();
    // W/"abc" becomes "abc", so the state word computed below does not change when the tag turns
    // strong.
    if (tag.compare(0, 2, L"W/") == 0) tag.erase(0, 2);
    entries.push_back(CTools::WideToAnsi(name.str() + L"\t" + std::to_wstring(size) + L"\t" + modified.str() + L"\t" +
                                         tag + L"\t" + std::to_wstring(type)));
  }
  g_sdk.DestoryFiles(listing);
  // Copied before the sort below, so `details` keeps the order of `names` and the two can be read
  // by one index.
  if (details) *details = entries;
  if (state) {
    // FNV-1a over the entries in name order: the same folder gives the same
    // word on every installation.
    std::sort(entries.begin(), entries.end());
    // The line end added to each entry marks where it stops, so "ab", "c" and "a", "bc" give
    // different words. The cast to unsigned char keeps bytes above 127 from being sign-extended,
    // which would make the word depend on the platform.
    uint64_t hash = 14695981039346656037ull;
    for (const std::string& entry : entries)
      for (const char ch : entry + "\n") hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    // 64 bits make 16 hexadecimal digits, zero-padded to a fixed width, and the 17th place holds
    // the terminator.
    char word[17];
    std::snprintf(word, sizeof word, "%016llx", static_cast<unsigned long long>(hash));
    *state = word;
  }
  return 0;
}

// Asking also counts the page: the first call for a serial gives false and records it, and later
// ones on this client give true. Ask once per decision.
bool CXKliveDisk::CountedThisRun(int serial) {
  if (std::find(m_vecCountedPages.begin(), m_vecCountedPages.end(), serial) != m_vecCountedPages.end()) return true;
  m_vecCountedPages.push_back(serial);
  return false;
}

// Keeps "the disk says it is not there" apart from "the disk could not say". Only a 404 is the
// former; a timeout or a refusal is kFailed and proves nothing about the file.
CXKliveDisk::DiskAnswer CXKliveDisk::Answer() {
  const int failure = LastFailure();
  if (failure == 0) return DiskAnswer::kDone;
  if (failure == 404) return DiskAnswer::kNotThere;
  return DiskAnswer::kFailed;
}

bool CXKliveDisk::NotThere() { return Answer() == DiskAnswer::kNotThere; }

// False does not prove that the folder exists, since a listing that failed for another reason
// gives false too.
bool CXKliveDisk::NotOnDisk(const std::wstring& folder) {
  std::vector<std::wstring> names;
  return ListFolder(folder, names) != 0 && NotThere();
}

int CXKliveDisk::ListRoot(std::vector<std::wstring>& names) {
  std::vector<std::wstring> entries;
  std::vector<int> types;
  if (ListFolder(L"/", entries, &types) != 0) {
    FetchSdkError();
    m_strError = FirstContactError(L"ls root dir failed");
    return -1;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    // Type 0 is a folder; files in the root are no accounts. ListFolder filled both vectors in
    // step, so one index serves them.
    if (types[i] != 0) continue;
    // Account folders become local folder names on import: only plain names.
    if (!platform::IsPlainName(entries[i])) continue;
    names.push_back(entries[i]);
  }
  m_strError = kNoError;
  return 0;
}

namespace {
// A wait of zero only looks at the event and returns at once, so the library can ask during a
// transfer without being held up.
int StopEventSet(void* event) { return ::WaitForSingleObject(static_cast<HANDLE>(event), 0) == WAIT_OBJECT_0; }
}  // namespace

// The handle is kept but never closed here; its owner must keep it valid while it is watched. It
// is remembered because a context opened later has to be given it again.
void CXKliveDisk::WatchStop(HANDLE stopEvent) {
  m_hStopEvent = stopEvent;
  ApplyStop();
}

// Without an event a null check is registered, which ends an earlier watch. SetStopCheck is tested
// here because Ready does not require it.
void CXKliveDisk::ApplyStop() {
  if (m_hSdk && m_hContext && g_sdk.SetStopCheck)
    g_sdk.SetStopCheck(m_hContext, m_hStopEvent ? &StopEventSet : nullptr, m_hStopEvent);
}

bool CXKliveDisk::Stopped() const {
  return m_hStopEvent && ::WaitForSingleObject(m_hStopEvent, 0) == WAIT_OBJECT_0;
}

// ---- the library's transfers of single files -------------------------------------------------------------

int CXKliveDisk::Upload(const std::wstring& remote, const std::wstring& local, const std::wstring& temp) {
  if (!Ready()) return -1;
  OutText info, fileId;
  const int result = g_sdk.Upload(m_hContext, InText(remote), InText(local), InText(temp), &info, &fileId);
  if (result != 0) FetchSdkError();
  return result;
}

int CXKliveDisk::Download(const std::wstring& remote, const std::wstring& local, const std::wstring& temp) {
  if (!Ready()) return -1;
  const int result = g_sdk.Download(m_hContext, InText(remote), InText(local), InText(temp), InText(L"0"));
  // What comes down lands in a person's folder: the account file with its
  // password, the change list, the pages' files. Its owner's alone.
  if (result == 0) platform::RestrictToOwner(local);
  return result;
}

int CXKliveDisk::CreateFolder(const std::wstring& path) {
  if (!Ready()) return -1;
  OutText info;
  const int result = g_sdk.CreateFolder(m_hContext, InText(path), &info);
  if (result != 0) FetchSdkError();
  return result;
}

// Returns -1 only when the transfer failed. A missing local file gives 0 with its text in
// m_strError, so a caller that must tell the two apart reads that as well.
int CXKliveDisk::UploadFile(const std::wstring& remote, const std::wstring& local) {
  if (!xkl::FileExists(local)) {
    m_strError = L"file not exist";
    return 0;
  }
  if (Upload(remote, local, xkl::TempFolder()) != 0) {
    m_strError = L"upload file failed";
    return -1;
  }
  m_strError = kNoError;
  return 0;
}
