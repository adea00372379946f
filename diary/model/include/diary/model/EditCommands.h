// The edit commands: every change the canvas makes to a page is applied at
// once by the canvas and then recorded as one command, which the undo
// controller keeps. Redo applies the change again, Undo takes it back;
// recording never applies it.
//
// A command owns its target object only through the owns-object flag: an
// add command while its addition is undone (the object is then out of the
// page), a delete command while its deletion stands. Every other command
// leaves the object to the page.
#pragma once

#include <string>

#include "kernel/Kernel.h"

class CBaseObj;
class CPhotoObj;
class CDiaryPageDoc;

class CAbstractCmd {
 public:
  CAbstractCmd() = default;
  virtual ~CAbstractCmd();
  CAbstractCmd(const CAbstractCmd&) = delete;
  CAbstractCmd& operator=(const CAbstractCmd&) = delete;

  virtual int Redo() = 0;
  virtual int Undo() = 0;

  CBaseObj* m_pObject = nullptr;  // the target
  int m_bOwnsObject = 0;
};

// A move by (dx, dy).
class CMoveCmd : public CAbstractCmd {
 public:
  int Redo() override;
  int Undo() override;
  int dx = 0, dy = 0;
};

// A drag on a handle (6 to 13 resize, 14 turn) from (x1, y1) to (x2, y2).
class CFlexCmd : public CAbstractCmd {
 public:
  int Redo() override;
  int Undo() override;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int m_nHandle = 0;
};

// A region fitted to its picture: a bottom-edge drag, then a right-edge drag.
class CRestoreCmd : public CAbstractCmd {
 public:
  int Redo() override;
  int Undo() override;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The object's rectangle set to a new one.
class CRectPositionCmd : public CAbstractCmd {
 public:
  int Redo() override;
  int Undo() override;
  RECT m_rcNew{0, 0, 0, 0};
  RECT m_rcOld{0, 0, 0, 0};
};

// The lock flag toggled.
class CObjLockCmd : public CAbstractCmd {
 public:
  int Redo() override;
  int Undo() override;
};

// An object added to the page; owns it while the addition is undone. A redo
// puts the object back where the undo took it from (the end of the list for
// a command not yet undone).
class CAddCmd : public CAbstractCmd {
 public:
  ~CAddCmd() override;
  int Redo() override;
  int Undo() override;
  CDiaryPageDoc* m_pDoc = nullptr;
  int m_nIndex = -1;  // where the object stood in the list; −1: at the end
};

// An object deleted from the page; owns it while the deletion stands. The
// canvas records in m_nIndex where the object stood, and an undo puts it back
// there (at the end when unknown).
class CDelCmd : public CAddCmd {
 public:
  CDelCmd() { m_bOwnsObject = 1; }
  ~CDelCmd() override;
  int Redo() override;
  int Undo() override;
};

// A change of the object's position in the page's list: redo puts the
// object at the later position, undo back at the earlier one.
class CLayerCmd : public CAddCmd {
 public:
  CLayerCmd(CDiaryPageDoc* doc, CBaseObj* object, int from, int to);
  int Redo() override;
  int Undo() override;
  int m_nFrom = 0;
  int m_nTo = 0;
};

// A picture of the page or of a photo changed: kind 0 the page background,
// 1 the photo's picture, 2 its region shape, 3 its frame.
class CPhotoImageCmd : public CAddCmd {
 public:
  enum Kind { kBackground = 0, kImage = 1, kShape = 2, kFrame = 3 };
  // Records the old path from the current state.
  CPhotoImageCmd(int kind, CPhotoObj* photo, CDiaryPageDoc* doc);
  void SetNewPath(const std::wstring& path) { m_strNewPath = path; }
  int Redo() override;
  int Undo() override;

  std::wstring m_strNewPath;
  std::wstring m_strOldPath;
  int m_nKind = 0;

 private:
  void Apply(const std::wstring& path, bool undo);
};
