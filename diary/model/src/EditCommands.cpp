// The edit commands' replays.
#include "diary/model/EditCommands.h"

#include "diary/model/PageDoc.h"
#include "objects/PhotoObj.h"

CAbstractCmd::~CAbstractCmd() = default;

// ---- geometry ---------------------------------------------------------------------

int CMoveCmd::Redo() {
  if (m_pObject) m_pObject->Move(dx, dy);
  return 0;
}

int CMoveCmd::Undo() {
  if (m_pObject) m_pObject->Move(-dx, -dy);
  return 0;
}

int CFlexCmd::Redo() {
  if (m_pObject) m_pObject->Transform(m_nHandle, x1, y1, x2, y2);
  return 0;
}

// Replays the same handle drag with its start and end points exchanged.
int CFlexCmd::Undo() {
  if (m_pObject) m_pObject->Transform(m_nHandle, x2, y2, x1, y1);
  return 0;
}

// The change is split into two drags along one axis each. From (100, 80) to (140, 110), the bottom
// handle goes down 30 first, then the right handle goes 40 across; Undo runs both distances
// backwards.
int CRestoreCmd::Redo() {
  if (!m_pObject) return 0;
  m_pObject->Transform(HANDLE_BOTTOM, x1, y1, x1, y2);
  m_pObject->Transform(HANDLE_RIGHT, x1, y2, x2, y2);
  return 0;
}

int CRestoreCmd::Undo() {
  if (!m_pObject) return 0;
  m_pObject->Transform(HANDLE_BOTTOM, x2, y2, x2, y1);
  m_pObject->Transform(HANDLE_RIGHT, x2, y1, x1, y1);
  return 0;
}

int CRectPositionCmd::Redo() {
  if (!m_pObject) return 0;
  m_pObject->SetRect(m_rcNew);
  return 1;
}

int CRectPositionCmd::Undo() {
  if (!m_pObject) return 0;
  m_pObject->SetRect(m_rcOld);
  return 1;
}

int CObjLockCmd::Redo() {
  if (m_pObject) m_pObject->SetLocked(!m_pObject->IsLocked());
  return 1;
}

// A toggle is its own inverse, so undoing is toggling once more.
int CObjLockCmd::Undo() { return Redo(); }

// ---- additions and deletions --------------------------------------------------------

CAddCmd::~CAddCmd() {
  // Whoever holds the object deletes it: the command after a successful removal, the page while
  // the object is listed.
  if (m_bOwnsObject) DeleteGuarded(m_pObject);
}

int CAddCmd::Redo() {
  if (!m_pDoc || !m_pObject) return 0;
  m_bOwnsObject = 0;
  m_pDoc->InsertObjectAt(m_pObject, m_nIndex);
  return 1;
}

int CAddCmd::Undo() {
  if (!m_pDoc || !m_pObject) return 0;
  // The position is read before the removal, since afterwards IndexOf would give -1. An object
  // taken from position 2 thus returns to position 2 on Redo. Position and ownership change only
  // if the removal succeeded.
  const int index = m_pDoc->IndexOf(m_pObject);
  const int removed = m_pDoc->RemoveObject(m_pObject);
  if (removed) {
    m_nIndex = index;
    m_bOwnsObject = 1;
  }
  return removed;
}

CDelCmd::~CDelCmd() {
  if (m_bOwnsObject) DeleteGuarded(m_pObject);
  m_pObject = nullptr;  // the add part must not delete it again
}

// A deletion takes the object out as an undone addition does.
int CDelCmd::Redo() { return CAddCmd::Undo(); }

int CDelCmd::Undo() {
  if (!m_pDoc || !m_pObject) return 0;
  // Only an object the command holds goes back; one already on the page
  // must not be listed twice.
  if (m_pDoc->IndexOf(m_pObject) < 0) m_pDoc->InsertObjectAt(m_pObject, m_nIndex);
  // Cleared in both cases, whether the object was just inserted or already listed, because the
  // page owns it now.
  m_bOwnsObject = 0;
  return 1;
}

// ---- layer order ---------------------------------------------------------------------

CLayerCmd::CLayerCmd(CDiaryPageDoc* doc, CBaseObj* object, int from, int to) : m_nFrom(from), m_nTo(to) {
  m_pDoc = doc;
  m_pObject = object;
  // Reordering leaves the object on the page, which goes on owning it, so this command must not
  // delete it.
  m_bOwnsObject = 0;
}

int CLayerCmd::Redo() {
  if (m_pDoc && m_pObject) m_pDoc->MoveObjectTo(m_pObject, m_nTo);
  return 0;
}

// Positions are absolute, not steps: an object moved from 1 to 4 goes back to 1. That restores the
// old order only when later commands have been undone first.
int CLayerCmd::Undo() {
  if (m_pDoc && m_pObject) m_pDoc->MoveObjectTo(m_pObject, m_nFrom);
  return 0;
}

// ---- pictures -----------------------------------------------------------------------

CPhotoImageCmd::CPhotoImageCmd(int kind, CPhotoObj* photo, CDiaryPageDoc* doc) : m_nKind(kind) {
  m_pObject = photo;
  m_pDoc = doc;
  m_bOwnsObject = 0;
  // The old path is read here, so the command must be created before the new picture is set on the
  // photo or page.
  switch (kind) {
    case kBackground:
      if (doc) m_strOldPath = doc->GetBackgroundPath();
      break;
    case kImage:
      if (photo) m_strOldPath = photo->ImagePath;
      break;
    case kShape:
      if (photo) m_strOldPath = photo->RgnShapeType;
      break;
    case kFrame:
      if (photo) m_strOldPath = photo->Frame;
      break;
    default:
      break;
  }
}

void CPhotoImageCmd::Apply(const std::wstring& path, bool undo) {
  // A background belongs to the page and needs no photo, so it is handled before the object
  // checks.
  if (m_nKind == kBackground) {
    if (m_pDoc) m_pDoc->SetBackground(path);
    return;
  }
  // The kind test guards the static_cast below.
  if (!m_pDoc || !m_pObject || m_pObject->GetKind() != OBJ_KIND_PHOTO) return;
  auto* photo = static_cast<CPhotoObj*>(m_pObject);
  switch (m_nKind) {
    case kImage:
      // An empty old path means the photo had no picture, so undoing clears it. On Redo an empty
      // path still goes to SetImage.
      if (undo && path.empty()) {
        photo->ClearImage();
        photo->MarkStale();
      } else {
        photo->SetImage(path);
      }
      break;
    case kShape:
      photo->SetShape(path);
      break;
    case kFrame:
      // Here an empty path means no frame in both directions, so the undo flag is not consulted.
      if (path.empty()) {
        photo->ClearFrame();
        photo->MarkStale();
      } else {
        photo->SetFrame(path);
      }
      break;
    default:
      break;
  }
}

int CPhotoImageCmd::Redo() {
  Apply(m_strNewPath, false);
  return 0;
}

int CPhotoImageCmd::Undo() {
  Apply(m_strOldPath, true);
  return 0;
}
