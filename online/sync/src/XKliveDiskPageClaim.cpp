// A page's folder on the disk claimed through its package (by an upload or
// a removal), the version the disk holds read, and a page whose number
// another version holds kept apart here.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PageHistory.h"
#include "PageStates.h"
#include "SyncNotes.h"
#include "TransferKit.h"
#include "XKliveDiskSdk.h"
#include "foundation/Tools.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "online/NetDiskDBInfo.h"
#include "online/XKliveDisk.h"
#include "store/DiaryIndexRecord.h"

using namespace xkl;

int CXKliveDisk::ClaimPage(int serial, const std::wstring& folder, const std::wstring& account, const std::string& mine,
                           const std::wstring& remotePackage, const std::wstring& side, const std::wstring& temp,
                           std::wstring condition, bool* another, const wchar_t* during, const wchar_t* heldText,
                           const std::function<int(const std::wstring&)>& attempt) {
  *another = false;
  int claim = -1;
  bool locked = false;  // the version named is still there, held: wait a moment before the next try
  for (int round = 0; round < kClaimAttempts; ++round) {
    if (locked) ::Sleep(static_cast<DWORD>(100 * round + ::GetCurrentProcessId() % 53));
    claim = attempt(condition);
    if (claim != XLIVE_CHANGED) break;
    // Refused: that version is gone from the disk (the page was removed
    // there), and the page is claimed anew; or this installation itself
    // sent a newer one meanwhile (the edit page's upload beside the sync),
    // or what is there is no package of this page (cut, damaged): any of
    // them may be replaced. The version named still there: another client
    // holds a lock on it for a moment, and the claim is tried again.
    std::string there;
    bool page = true;
    const int on = DiskVersion(remotePackage, side, temp, there, serial, &page);
    if (on < 0) {
      m_strError = std::wstring(L"download file failed, when ") + during;
      return kClaimFailed;
    }
    // The package there is the one this claim writes, byte for byte (its
    // files' versions with it, so they are the same files too): a run cut
    // off after its write went (before its answer came, or before it was
    // noted) left it, and the folder is this page's already.
    if (on == 1 && !mine.empty() && there == mine) return 0;
    const std::wstring version = on == 1 ? L"md5:" + Wide(there) : std::wstring();
    locked = version == condition;
    if (locked) continue;
    // What may be written over is the pages' states' to say: a package this
    // installation wrote itself (the version noted, or one noted on its way
    // whose answer never came), or one it had before (the folder put back
    // from a backup), is replaced as its own.
    PageWays ways, earlier;
    const PageVersions now = ReadPageVersions(folder, account, &ways, &earlier);
    const bool sender =
        on == 1 && page && (IsOwn(OwnVersions(now, ways, serial), there) || WasHeld(earlier, serial, there));
    // Past the wait only as this run found it (its folder compared): a note
    // of an earlier run's says nothing of what the sender did since.
    const bool looked =
        std::find(m_vecCountedPages.begin(), m_vecCountedPages.end(), serial) != m_vecCountedPages.end();
    const PageState state = on == 0 || !page ? PageState::kRemoved : NotedState(folder, serial, there, looked);
    if (MayWriteOver(state, sender)) {
      // An edit that goes over another's package that never arrived whole:
      // the person hears of it once.
      if (!sender && !mine.empty() && RuleOf(state).told &&
          std::find(m_vecOverHalfSent.begin(), m_vecOverHalfSent.end(), serial) == m_vecOverHalfSent.end())
        m_vecOverHalfSent.push_back(serial);
      condition = version;
      continue;
    }
    *another = true;
    return claim;
  }
  if (claim == XLIVE_CHANGED) {
    m_strError = heldText;
    return kClaimFailed;
  }
  if (claim != 0) FetchSdkError();
  return claim;
}

int CXKliveDisk::DiskVersion(const std::wstring& remote, const std::wstring& side, const std::wstring& temp,
                             std::string& digest, int serial, bool* isPage, std::wstring* kept) {
  // A folder of its own, where the copy takes the package's name.
  const std::wstring place = platform::JoinPath(side, L"disk");
  CTools::CreateFolder(place.c_str());
  const std::wstring copy = platform::JoinPath(place, L"Diary.db");
  ::DeleteFileW(copy.c_str());
  if (Download(remote, copy, temp) != 0) return NotThere() ? 0 : -1;
  digest = Digest(copy);
  if (isPage) {
    DiaryIndexRecord index;
    *isPage = m_pDBInfo->ReadPackageIndex(place, index) == 0 && index.SerialNumber == serial;
  }
  if (kept)
    *kept = copy;
  else
    ::DeleteFileW(copy.c_str());
  return digest.empty() ? 0 : 1;
}

int CXKliveDisk::PlaceTakenPage(int serial, const std::wstring& data, const std::wstring& temp,
                                const std::string& user) {
  if (!m_bKnownSerials) {
    // Not after a fetch of the log: the local log tells which pages were on
    // the disk before.
    std::vector<DiaryLogEntry> rows;
    m_pDBInfo->GetLogRowsAfter(Folder(data), LLONG_MIN, rows);
    m_vecKnownSerials.clear();
    for (const DiaryLogEntry& row : rows) m_vecKnownSerials.push_back(row.SerialNumber);
    m_bKnownSerials = true;
  }
  // The disk's page comes through the ordinary fetch, which keeps this one
  // apart: under the next free second when it is another page, as a marked
  // copy when it is this page changed elsewhere too. Its version is not
  // noted: its writer may still be sending its files, and its row in the
  // log brings it whole later.
  const FetchedDiary page = FetchDiaryFiles(serial, temp, Wide(user), {});
  // Its files not all there: while they are on their way (its sender at
  // work, or within the wait), this page waits for the next run without a
  // word; past the wait, this page goes over it (kPlaceSendOver), and the
  // person is told once.
  const auto arriving = [&] {
    const PageState state = CountArriving(Folder(data), serial, page.version, page.folder, CountedThisRun(serial));
    m_strError = kTransferNoError;
    return MayWriteOver(state, false) ? kPlaceSendOver : 1;
  };
  if (page.result == 0 && page.arriving) return arriving();
  if (page.result <= 0) {
    m_strError = page.error.empty() ? std::wstring(L"download diary failed") : page.error;
    return -1;
  }
  m_strError.clear();
  const size_t before = m_vecMovedPages.size() + m_vecKeptCopies.size();
  const int stored = StoreDiary(serial, data, Wide(user), page.staging, {});
  if (stored == 0 && m_strError == kPageFilesMissing) return arriving();
  if (stored <= 0) {
    if (m_strError.empty()) m_strError = L"download diary failed";
    return -1;
  }
  ForgetArriving(Folder(data), {serial});
  if (m_vecMovedPages.size() + m_vecKeptCopies.size() == before) {
    m_strError = kPageTaken;
    return -1;
  }
  m_strError = kTransferNoError;
  return 0;
}
