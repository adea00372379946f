// The page between memory and the current person's diary store: loading,
// the whole-page save, and the index record.
#include <algorithm>
#include <utility>
#include <vector>

#include "PageRows.h"
#include "diary/model/PageDoc.h"
#include "kernel/Time.h"
#include "mfc/Afx.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "store/BaseDBInterface.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"

namespace {

// The current person's diary holder, or null without an application object,
// a person or a store.
CDiaryStore* CurrentDiaryStore() {
  if (!AfxGetApp()) return nullptr;
  CDiaryStore* store = CPerson::CurrentDiaryStore();
  return store && store->m_pDiaryDB ? store : nullptr;
}

// A stored page's photo: the placement every row has, then its flags, colour
// mode, opacity and the first reserved string.
CPhotoObj* PagePhotoFromRow(const CPhotoObj& row) {
  CPhotoObj* photo = pagerows::PhotoFromRow(row);
  // A picture whose file is missing here keeps its name: the page saved
  // again still names it, so the sync keeps the other computers' copy and
  // tells the person which picture is missing, rather than taking it away.
  if (photo->ImagePath.empty()) photo->ImagePath = row.ImagePath;
  photo->ApplyFlagsWord(row.ResvInt1);
  photo->m_bOrnament = row.m_bOrnament;
  photo->SetLocked(row.IsLocked());
  // The stored picture has its flips undone; the flags word asks for them.
  photo->RequestStoredFlips();
  photo->SetColorMode(row.GetColorMode());
  photo->SetOpacity(row.GetOpacity());
  photo->ResvStr1 = row.ResvStr1;
  return photo;
}

}  // namespace

namespace pagerows {

CTextObj* TextFromRow(const CTextObj& row) {
  auto* text = new CTextObj();
  text->FontSize = row.FontSize;
  text->FontType = row.FontType;
  text->SetColor(row.GetColor());
  text->ReservInt1 = row.ReservInt1;
  text->SetRect(row.GetRect());
  text->TextContent = row.TextContent;
  text->CopyLookFrom(row);
  text->SetLocked(row.IsLocked());
  text->Layer = row.Layer;
  text->SetAngle(row.GetAngle());
  return text;
}

CPhotoObj* PhotoFromRow(const CPhotoObj& row) {
  auto* photo = new CPhotoObj();
  photo->SetRect(row.GetRect());
  photo->SetImage(row.ImagePath);
  photo->SetAngle(static_cast<int>(row.GetAngle()));  // whole degrees
  photo->SetShape(row.RgnShapeType);
  photo->SetFrame(row.Frame);
  photo->SetImageRect(row.GetImageRect());
  photo->ImgAngle = static_cast<int>(row.ImgAngle);
  photo->Layer = row.Layer;
  return photo;
}

}  // namespace pagerows

void CDiaryPageDoc::PlaceByLayer(std::vector<CBaseObj*> objects) {
  const auto byLayer = [](const CBaseObj* a, const CBaseObj* b) { return a->Layer < b->Layer; };
  // Equal layers keep their order, those already in the list first.
  std::stable_sort(objects.begin(), objects.end(), byLayer);
  const size_t before = m_objects.size();
  m_objects.insert(m_objects.end(), objects.begin(), objects.end());
  std::inplace_merge(m_objects.begin(), m_objects.begin() + static_cast<std::ptrdiff_t>(before), m_objects.end(),
                     byLayer);
}

int CDiaryPageDoc::LoadFromDB() {
  CDiaryStore* store = CurrentDiaryStore();
  if (!store) return 0;
  Clear();
  IDiaryDBInfo* db = store->m_pDiaryDB;
  const int serial = m_indexRecord.SerialNumber;
  const std::wstring* sub = &store->m_strSubFolder;

  std::vector<CTextObj> texts;
  std::vector<CPhotoObj*> photos;
  std::wstring bkPath, effectPath;
  const int textsRead = db->LoadTextObjects(&texts, serial, sub);
  const int photosRead = db->LoadPhotoObjects(&photos, serial, sub);
  if (textsRead == -2 || photosRead == -2) {
    // More objects than any page has: the store told the person the file is
    // damaged; the page is not loaded (a part of it saved back would lose
    // the rest).
    for (CPhotoObj*& row : photos) DeleteGuarded(row);
    return 0;
  }
  db->LoadBackground(&bkPath, &effectPath, serial, sub);
  if (texts.empty() && photos.empty() && bkPath.empty()) return 0;

  if (!bkPath.empty()) {
    m_strBkPath = bkPath;
    LoadBackgroundPicture(bkPath);
  }
  std::vector<CBaseObj*> objects;
  objects.reserve(texts.size() + photos.size());
  for (const CTextObj& row : texts) objects.push_back(pagerows::TextFromRow(row));
  for (CPhotoObj*& row : photos) {
    objects.push_back(PagePhotoFromRow(*row));
    DeleteGuarded(row);
  }
  PlaceByLayer(std::move(objects));

  std::vector<DiaryIndexRecord> rows;
  db->QueryDiaries(&rows, 0, 0, 0, serial, nullptr, sub);
  if (!rows.empty()) m_indexRecord = rows.front();
  m_nBaseSerial = serial;
  m_nBaseReplaced = store->ReplacedCount(serial);
  return 1;
}

bool CDiaryPageDoc::IsReplacedInStore() const {
  CDiaryStore* store = CurrentDiaryStore();
  const int serial = m_indexRecord.SerialNumber;
  return store && store->ReplacedCount(serial) != (m_nBaseSerial == serial ? m_nBaseReplaced : 0);
}

int CDiaryPageDoc::MovedInStore() const {
  CDiaryStore* store = CurrentDiaryStore();
  const int serial = m_indexRecord.SerialNumber;
  return store && m_nBaseSerial == serial ? store->MovedTo(serial, m_nBaseReplaced) : 0;
}

int CDiaryPageDoc::TakeKeptCopy() {
  const int copy = m_nKeptCopy;
  m_nKeptCopy = 0;
  return copy;
}

int CDiaryPageDoc::Save() {
  CDiaryStore* store = CurrentDiaryStore();
  if (!store) return 0;
  IDiaryDBInfo* db = store->m_pDiaryDB;
  const int serial = m_indexRecord.SerialNumber;
  const std::wstring* sub = &store->m_strSubFolder;

  // The rows: copies numbered by their position over all objects.
  std::vector<CTextObj> textRows;
  std::vector<CPhotoObj*> photoRows;
  for (size_t i = 0; i < m_objects.size(); ++i) {
    CBaseObj* object = m_objects[i];
    object->m_bSelected = 0;
    if (object->GetKind() == OBJ_KIND_TEXT) {
      CTextObj row;
      row.CopyFrom(*static_cast<CTextObj*>(object));
      row.SerialNumber = serial;
      row.Layer = static_cast<int>(i);
      textRows.push_back(row);
    } else if (object->GetKind() == OBJ_KIND_PHOTO) {
      auto* source = static_cast<CPhotoObj*>(object);
      auto* row = new CPhotoObj();
      source->CopyForStore(*row);
      row->SelfSerialNumber = source->SelfSerialNumber;
      row->SerialNumber = serial;
      row->Layer = static_cast<int>(i);
      row->UpdateFlagsWord();
      photoRows.push_back(row);
    }
  }

  // The thumbnail is drawn before the store is held. A page that lacks a
  // picture it names (its file gone from this computer, none held here)
  // keeps the thumbnail it has: one drawn without the picture would show
  // the page without it, here and on the computers it is sent to.
  const bool lacksPicture = std::any_of(m_objects.begin(), m_objects.end(), [](CBaseObj* object) {
    if (object->GetKind() != OBJ_KIND_PHOTO) return false;
    const auto* photo = static_cast<CPhotoObj*>(object);
    return !photo->ImagePath.empty() && !photo->GetPicture() &&
           ::GetFileAttributesW(photo->ImagePath.c_str()) == INVALID_FILE_ATTRIBUTES;
  });
  Gdiplus::Bitmap* thumbnail = lacksPicture ? nullptr : MakeThumbnail();

  // One transaction: a save cut off anywhere leaves the page as it was, and
  // a saved page is always listed for the next sync. The entry goes first.
  CDBBatch batch(dynamic_cast<CBaseDBInterface*>(db));
  const bool listed = db->AddLocalDiary(std::vector<int>{serial}) == 0;

  // The index row: a page that will not appear in the list is not saved.
  bool indexWritten;
  std::vector<DiaryIndexRecord> existing;
  db->QueryDiaries(&existing, 0, 0, 0, serial, nullptr, sub);
  const int replaced = store->ReplacedCount(serial);
  if (!existing.empty() && IsReplacedInStore()) {
    // The sync brought another installation's version while this page was
    // open: that version stays as a page of its own.
    const int copy = store->FreeSerialAfter(serial);
    if (copy != 0) {
      store->CopyPage(existing.front(), copy);
      m_nKeptCopy = copy;
    }
  }
  if (existing.empty()) {
    indexWritten = db->AddDiary(m_indexRecord, sub) == 0;
  } else {
    m_indexRecord.Time = static_cast<int>(_time64(nullptr));
    indexWritten = db->UpdateDiary(m_indexRecord, sub) == 1;
  }

  const bool textsWritten = db->SaveTextObjects(textRows, serial, sub) == 0;
  const bool photosWritten = store->DeleteRemovedImages(photoRows, serial, sub) == 0;
  for (CPhotoObj*& row : photoRows) DeleteGuarded(row);

  // The store turns the path it is given into the stored name; the page
  // keeps the full path it draws from.
  std::wstring bkPath = m_strBkPath;
  const bool backgroundWritten = db->SaveBackground(bkPath, std::wstring(), serial, sub) == 0;

  const bool thumbnailWritten = lacksPicture || (thumbnail && store->SaveThumbnail(thumbnail, serial) == 0);
  DeleteGuarded(thumbnail);

  m_nBaseSerial = serial;
  m_nBaseReplaced = replaced;
  const bool saved =
      indexWritten && textsWritten && photosWritten && backgroundWritten && thumbnailWritten && listed;
  m_bModified = saved ? 0 : 1;
  return saved ? 1 : 0;
}

void CDiaryPageDoc::UpdateIndexRecord(const DiaryIndexRecord& record, BOOL write, BOOL headerOnly) {
  if (headerOnly)
    DiaryIndexRecord::CopyHeader(m_indexRecord, record);
  else
    m_indexRecord = record;
  if (!write) return;
  CDiaryStore* store = CurrentDiaryStore();
  if (!store) return;
  m_indexRecord.Time = static_cast<int>(_time64(nullptr));
  store->m_pDiaryDB->UpdateDiary(m_indexRecord, &store->m_strSubFolder);
}
