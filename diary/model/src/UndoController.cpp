// The undo controller: two stacks of owned commands.
#include "diary/model/UndoController.h"

#include "diary/model/EditCommands.h"
#include "diary/model/PageDoc.h"

COperationCtrl::~COperationCtrl() { Clear(); }

void COperationCtrl::DeleteAll(std::vector<CAbstractCmd*>& stack) {
  // One by one, so a failing command does not keep the rest alive.
  for (CAbstractCmd*& command : stack) DeleteGuarded(command);
  stack.clear();
}

void COperationCtrl::AddCommand(CAbstractCmd* command) {
  if (!command) return;
  DeleteAll(m_redo);
  m_undo.push_back(command);
}

void COperationCtrl::Undo() {
  if (m_undo.empty()) return;
  CAbstractCmd* command = m_undo.back();
  m_undo.pop_back();
  command->Undo();
  m_redo.push_back(command);
}

void COperationCtrl::Redo() {
  if (m_redo.empty()) return;
  CAbstractCmd* command = m_redo.back();
  m_redo.pop_back();
  command->Redo();
  m_undo.push_back(command);
}

void COperationCtrl::Clear() {
  DeleteAll(m_undo);
  DeleteAll(m_redo);
}
