// A store whose rows name files in folders below one root: a save's files are
// written to temporaries first and take their names only once the rows are
// committed. The renames are recorded in a table of the same database, in the
// same transaction as the rows, so a save killed between its commit and its
// renames is finished at the next open of the folder, and one killed before
// its commit leaves only temporaries, which go then.
#pragma once

#include <string>
#include <vector>

#include "store/BaseDBInterface.h"

namespace pagefiles {
class CFileCopyGroup;
struct FileMove;
}  // namespace pagefiles

class CFileMoveStore : public CBaseDBInterface {
 public:
  // Called after each step of a save with files with the step's number
  // (1, 2, …), so tests can stop the process between any two steps; null
  // (the default) calls nothing.
  typedef void (*SaveStepProc)(int step);
  static void SetSaveStepProc(SaveStepProc proc);
  // Counts a step of a save (when step is not null) and tells the step
  // procedure.
  static void ReachSaveStep(int* step);

 protected:
  // moveTable: the record's table in this store's database, made when
  // missing as (Folder, TempName, FileName).
  explicit CFileMoveStore(std::wstring moveTable) : m_strMoveTable(std::move(moveTable)) {}

  // The folder the recorded folders lie below.
  virtual const std::wstring& FilesRoot() const = 0;

  // A save's files: the group's moves are stored with the rows of the open
  // transaction, which is then committed, and only then do the temporaries
  // take their names (inside a batch, once the batch has committed). False,
  // with the transaction rolled back, when the rows or the record failed.
  bool CommitWithFiles(const std::wstring& folder, pagefiles::CFileCopyGroup& copies,
                       bool rowsWritten, int* step);
  // Makes the recorded moves and clears the record: what a save stored with
  // its rows, or what a killed save left. With a folder, a save's temporaries
  // that no record names (a save killed before its commit) go too. Skipped
  // while a batch holds moves of its own.
  void FinishFileMoves(const std::wstring* folder, int* step);

  // The file moves a batch's saves recorded are made once the batch has
  // committed.
  void AfterBatch(bool committed) override;

 private:
  bool RecordFileMoves(const std::wstring& below, const std::vector<pagefiles::FileMove>& moves);

  std::wstring m_strMoveTable;
  bool m_bBatchMoves = false;  // a save of the open batch recorded file moves
};
