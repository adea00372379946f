// COperationCtrl: the edit history of the page open on the canvas: the
// commands that can be undone (most recent last) and those that can be
// redone (most recently undone last). It owns every command on either stack;
// it never touches the page itself.
#pragma once

#include <vector>

class CAbstractCmd;

class COperationCtrl {
 public:
  COperationCtrl() = default;
  virtual ~COperationCtrl();
  COperationCtrl(const COperationCtrl&) = delete;
  COperationCtrl& operator=(const COperationCtrl&) = delete;

  // Drops the redo stack and records the command (already applied by the
  // caller). Nothing for null.
  void AddCommand(CAbstractCmd* command);
  // Takes the newest command back; nothing when there is none.
  void Undo();
  // Applies the newest undone command again; nothing when there is none.
  void Redo();
  // Deletes every command of both stacks.
  void Clear();

  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  const std::vector<CAbstractCmd*>& GetUndoStack() const { return m_undo; }
  const std::vector<CAbstractCmd*>& GetRedoStack() const { return m_redo; }

 private:
  static void DeleteAll(std::vector<CAbstractCmd*>& stack);

  std::vector<CAbstractCmd*> m_undo;
  std::vector<CAbstractCmd*> m_redo;
};
