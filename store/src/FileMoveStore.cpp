#include "store/FileMoveStore.h"

#include <atomic>
#include <utility>

#include "PageFiles.h"
#include "RowLoops.h"
#include "kernel/Paths.h"

namespace {

std::atomic<CFileMoveStore::SaveStepProc> g_saveStep{nullptr};

}  // namespace

void CFileMoveStore::SetSaveStepProc(SaveStepProc proc) { g_saveStep.store(proc); }

void CFileMoveStore::ReachSaveStep(int* step) {
  if (!step) return;
  ++*step;
  if (SaveStepProc proc = g_saveStep.load()) proc(*step);
}

bool CFileMoveStore::RecordFileMoves(const std::wstring& below,
                                     const std::vector<pagefiles::FileMove>& moves) {
  if (moves.empty()) return true;
  // Earlier builds pass over a table they do not know.
  if (EnsureTable(m_strMoveTable, L"create table if not exists " + m_strMoveTable +
                                      L"(Folder,TempName,FileName)") != 0)
    return false;
  CStatementGuard insert(
      CreateStatement16(m_pDBHandle, L"insert into " + m_strMoveTable + L" values(?,?,?)"));
  if (!insert) return false;
  for (const pagefiles::FileMove& move : moves) {
    if (!BindText16(insert.Get(), 0, below) || !BindText16(insert.Get(), 1, move.temporary) ||
        !BindText16(insert.Get(), 2, move.name) || !ExecuteStatement(insert.Get()))
      return false;
  }
  return true;
}

bool CFileMoveStore::CommitWithFiles(const std::wstring& folder, pagefiles::CFileCopyGroup& copies,
                                     bool rowsWritten, int* step) {
  // A folder outside the root cannot be recorded: its files are moved right
  // after the commit, as they always were.
  const std::wstring below = pagefiles::PathBelow(FilesRoot(), folder);
  const std::vector<pagefiles::FileMove> moves = copies.Moves();
  const bool ok = rowsWritten && (below.empty() || RecordFileMoves(below, moves));
  ReachSaveStep(step);
  if (!ok || !CommitTransaction()) {
    RollbackTransaction();
    return false;
  }
  ReachSaveStep(step);
  if (below.empty()) {
    copies.Commit();
    return true;
  }
  copies.Release();
  if (InBatch())
    m_bBatchMoves = m_bBatchMoves || !moves.empty();
  else
    FinishFileMoves(nullptr, step);
  return true;
}

void CFileMoveStore::FinishFileMoves(const std::wstring* folder, int* step) {
  // The batch's own temporaries are not the folder's files before its commit.
  if (m_bBatchMoves) return;
  // Under the file's write lock: no other program's save is then between
  // its temporaries and its commit, and the record is read whole.
  if (!BeginTransaction()) return;
  const std::wstring& root = FilesRoot();
  const int found = FindTable(m_strMoveTable);
  bool ok = found >= 0;
  if (found == 1) {
    std::vector<std::pair<std::wstring, pagefiles::FileMove>> moves;
    ok = objectrows::ReadRows(
        m_pDBHandle,
        L"select Folder, TempName, FileName from " + m_strMoveTable + L" order by rowid", &moves,
        [](CSQLStatement* s) {
          return std::make_pair(GetColumnText16(s, 0),
                                pagefiles::FileMove{GetColumnText16(s, 1), GetColumnText16(s, 2)});
        });
    if (ok) {
      for (const auto& move : moves) {
        pagefiles::FinishMove(root, platform::JoinPath(root, move.first), move.second);
        ReachSaveStep(step);
      }
      ok = moves.empty() || Exec(L"delete from " + m_strMoveTable);
    }
  }
  // With the record done, every temporary left in the folder is a killed
  // save's that never committed.
  if (ok && folder) pagefiles::RemoveTemporaries(root, *folder);
  if (!ok || !CommitTransaction()) {
    RollbackTransaction();
    return;
  }
  ReachSaveStep(step);
}

void CFileMoveStore::AfterBatch(bool committed) {
  const bool moves = m_bBatchMoves;
  m_bBatchMoves = false;
  // An undone batch leaves its temporaries to the folder's next open.
  if (moves && committed) FinishFileMoves(nullptr, nullptr);
}
