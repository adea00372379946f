/*
 * Stores templates in the SQLite file ovthumbs.db in the theme folder, with a picture folder
 * beside it for each serial number. SerialNumber ties an index row to its text rows, photo rows
 * and folder; template types have a table of their own. An operation takes the store lock, opens
 * the database and sets a guard before it touches a table. Saves that bring pictures first finish
 * the renames of an earlier save, then plan copies, store rows with bare file names and hand both
 * to CommitWithFiles.
 */
#include "store/TemplateDBInfo.h"

#include <sqlite3.h>

#include <utility>

#include "RowLoops.h"
#include "PageFiles.h"
#include "QueryStep.h"
#include "StoreOperationLock.h"
#include "foundation/Tools.h"
#include "kernel/Paths.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"

// QueryTemplates reads this table with "select *" by column position, so a column inserted or
// moved here shifts the values it reads.
const wchar_t* const CTemplateDBInfo::kCreateTemplateIndexTable =
    L"create table TemplateIndexTable(TemplateNo INTEGER PRIMARY KEY,TemplateName,SerialNumber "
    L"INTEGER,PreTime INTEGER,EndTime INTEGER,TemplateType INTEGER,TempHintContent,TempBkgPath,"
    L"TempEffectPath,ThumbImgSize INTEGER,ThumbWidth INTEGER,ThumbHeight INTEGER,ThumbImg,"
    L"ReservInt1 INTEGER,ReservInt2 INTEGER,ReservInt3 INTEGER,ReservStr1,ReservStr2,ReservStr3)";
const wchar_t* const CTemplateDBInfo::kCreateTemplateTextObjectTable =
    L"create table TemplateTextObjectTable(TextNo INTEGER PRIMARY KEY,TextContent,FontType,"
    L"SerialNumber INTEGER,FontSize INTEGER,TextARGB INTEGER,Top INTEGER,Left INTEGER,Height "
    L"INTEGER,Width INTEGER,Angle INTEGER,Layer INTEGER, Style INTEGER, Effect INTEGER, "
    L"SelfSerialNumber INTETER,ResvInt1 INTEGER,ResvInt2 INTEGER,ResvInt3 INTEGER,ResvStr1,"
    L"ResvStr2,ResvStr3)";
const wchar_t* const CTemplateDBInfo::kCreateTemplatePhotoObjectTable =
    L"create table TemplatePhotoObjectTable(PhotoNo INTEGER PRIMARY KEY,ImagePath,SerialNumber "
    L"INTEGER,bkARGB INTEGER,RgnTop INTEGER, RgnLeft INTEGER, RgnHeight INTEGER, RgnWidth "
    L"INTEGER, RgnAngle INTEGER,RgnShapeType,ImgTop INTEGER, ImgLeft INTEGER, ImgHeight INTEGER, "
    L"ImgWidth INTEGER, ImgAngle INTEGER,Layer INTEGER,SelfSerialNumber INTETER,Frame,ResvInt1 "
    L"INTEGER,ResvInt2 INTEGER,ResvInt3 INTEGER,ResvStr1,ResvStr2,ResvStr3)";
const wchar_t* const CTemplateDBInfo::kCreateTemplateTypeTable =
    L"create table TemplateTypeTable(TemplateType INTEGER,TemplateTypeName)";

namespace {

using objectrows::Num;
using objectrows::Owner;

const wchar_t kTemplateIndexTable[] = L"TemplateIndexTable";
const wchar_t kTextTable[] = L"TemplateTextObjectTable";
const wchar_t kPhotoTable[] = L"TemplatePhotoObjectTable";
const wchar_t kTypeTable[] = L"TemplateTypeTable";

}  // namespace

CTemplateDBInfo::CTemplateDBInfo() : CTemplateDBInfo(CTools::GetThemeFolder(std::wstring())) {}

// The renames of a template save whose rows are stored but whose pictures
// may not all have taken their names yet.
CTemplateDBInfo::CTemplateDBInfo(std::wstring themeFolder)
    : CFileMoveStore(L"TemplateFileMoveTable"), m_strFolder(std::move(themeFolder)) {
  // TemplateFolder and Open append directly to this path, so it has to end in a separator:
  // "D:/Themes" becomes "D:/Themes/" and serial 7 gives "D:/Themes/7". An empty folder stays
  // empty, which keeps the resulting paths relative.
  if (!m_strFolder.empty() && m_strFolder.back() != L'/' && m_strFolder.back() != L'\\')
    m_strFolder += L'/';
}

int CTemplateDBInfo::Open() { return OpenDB(m_strFolder + L"ovthumbs.db"); }

std::wstring CTemplateDBInfo::TemplateFolder(int serial) const { return m_strFolder + Num(serial); }

// Returns the bare file name for the row and adds the matching copy to the group. For prefix
// "Bgk_" and serial 12 the name is "Bgk_12" plus the extension of the source. An empty source adds
// no copy and returns the prefix alone, so the column then holds just "Bgk_".
std::wstring CTemplateDBInfo::PlanPicture(const wchar_t* prefix, int serial,
                                          const std::wstring& source,
                                          pagefiles::CFileCopyGroup& copies) const {
  if (source.empty()) return prefix;
  const std::wstring name = prefix + Num(serial) + pagefiles::Extension(source);
  copies.AddCopy(source, platform::JoinPath(TemplateFolder(serial), name));
  return name;
}

// The two picture paths in the record are replaced by their stored names before the insert runs,
// so a caller that gets -1 from a later step no longer finds its source paths there. TemplateNo is
// not written: SQLite assigns the key, and the record keeps its old value.
int CTemplateDBInfo::AddTemplate(TemplateRecord& record) {
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  const std::wstring folder = TemplateFolder(record.SerialNumber);
  FinishFileMoves(&folder, nullptr);
  if (EnsureTable(kTemplateIndexTable, kCreateTemplateIndexTable) != 0) return -1;
  CTools::CreateFolder(folder.c_str());
  if (!BeginTransaction()) return -1;
  pagefiles::CFileCopyGroup copies;
  record.TempBkgPath = PlanPicture(L"Bgk_", record.SerialNumber, record.TempBkgPath, copies);
  record.TempEffectPath =
      PlanPicture(L"Effect_", record.SerialNumber, record.TempEffectPath, copies);
  copies.Prepare();
  int step = 0;
  ReachSaveStep(&step);
  bool done;
  {
    // The inner scope makes the guard let go of the insert statement before CommitWithFiles is
    // called.
    CStatementGuard insert(CreateStatement16(
        m_pDBHandle,
        L"insert into TemplateIndexTable(TemplateName,SerialNumber,PreTime,EndTime,TemplateType,"
        L"TempHintContent ,TempBkgPath,TempEffectPath,ThumbImgSize,ThumbWidth,ThumbHeight,ThumbImg,"
        L"ReservInt1,ReservInt2 ,ReservInt3,ReservStr1,ReservStr2,ReservStr3) values "
        L"(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    CSQLStatement* s = insert.Get();
    // Bind positions start at 0 and leave out TemplateNo, so position n fills table column n + 1:
    // TemplateName is bound at 0 and read back from column 1. The chain stops at the first failed
    // bind, and the insert runs only when all 18 values are bound. A null ThumbImg is bound with
    // length 0, while ThumbImgSize is stored as given.
    done = s && BindText16(s, 0, record.TemplateName) && BindInt(s, 1, record.SerialNumber) &&
           BindInt(s, 2, record.PreTime) && BindInt(s, 3, record.EndTime) &&
           BindInt(s, 4, record.TemplateType) && BindText16(s, 5, record.TempHintContent) &&
           BindText16(s, 6, record.TempBkgPath) && BindText16(s, 7, record.TempEffectPath) &&
           BindInt(s, 8, record.ThumbImgSize) && BindInt(s, 9, record.ThumbWidth) &&
           BindInt(s, 10, record.ThumbHeight) &&
           BindBlob(s, 11, record.ThumbImg, record.ThumbImg ? record.ThumbImgSize : 0) &&
           BindInt(s, 12, record.ReservInt1) && BindInt(s, 13, record.ReservInt2) &&
           BindInt(s, 14, record.ReservInt3) && BindText16(s, 15, record.ReservStr1) &&
           BindText16(s, 16, record.ReservStr2) && BindText16(s, 17, record.ReservStr3) &&
           ExecuteStatement(s);
  }
  // A failed insert does not return early; done carries it to CommitWithFiles together with the
  // open transaction and the prepared copies.
  return CommitWithFiles(folder, copies, done, &step) ? 0 : -1;
}

// Zero or an empty name switches a filter off, so type 3 and serial 7 alone give "where
// TemplateType = 3 and SerialNumber = 7". Matches are appended to out and belong to the caller,
// who releases them with DeleteTemplateRecord. No match still returns 0; a missing table or a
// failed step returns -1 and leaves out as it was.
int CTemplateDBInfo::QueryTemplates(std::vector<TemplateRecord*>* out, int moment, int type,
                                    int serial, const std::wstring& name) {
  CStoreOperationLock lock;
  std::wstring sql = L"select * from TemplateIndexTable ";
  bool first = true;
  auto addFilter = [&](const std::wstring& filter) {
    sql += first ? L"where " : L" and ";
    sql += filter;
    first = false;
  };
  // Both ends are inclusive: a template with PreTime 50 and EndTime 60 is found for moments 50 and
  // 60.
  if (moment != 0) addFilter(L"PreTime <= " + Num(moment) + L" and EndTime >= " + Num(moment));
  if (type != 0) addFilter(L"TemplateType = " + Num(type));
  if (!name.empty()) addFilter(L"TemplateName = ?");  // bound: quotes stay text
  if (serial != 0) addFilter(L"SerialNumber = " + Num(serial));

  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  // The pictures a killed save left under temporary names take their names;
  // a template asked for by number also loses what an uncommitted save left.
  const std::wstring asked = TemplateFolder(serial);
  FinishFileMoves(serial != 0 ? &asked : nullptr, nullptr);
  if (IsTableExist(kTemplateIndexTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, sql));
  // The name is the only placeholder, so its position is 0 whichever other filters are present.
  if (!query || (!name.empty() && !BindText16(query.Get(), 0, name))) return -1;
  std::vector<TemplateRecord*> rows;
  for (;;) {
    const QueryStep step = StepQuery(query.Get());
    if (step == QueryStep::kDone) break;
    if (step == QueryStep::kFailed) {
      for (TemplateRecord* record : rows) DeleteTemplateRecord(record);
      return -1;
    }
    CSQLStatement* s = query.Get();
    auto* record = new TemplateRecord;
    record->TemplateNo = GetColumnInt(s, 0);
    record->TemplateName = GetColumnText16(s, 1);
    record->SerialNumber = GetColumnInt(s, 2);
    record->PreTime = GetColumnInt(s, 3);
    record->EndTime = GetColumnInt(s, 4);
    record->TemplateType = GetColumnInt(s, 5);
    record->TempHintContent = GetColumnText16(s, 6);
    // Rows hold bare names, so the folder is put in front again here. A template saved without a
    // background comes back with the folder joined to "Bgk_", not with an empty path.
    const std::wstring folder = TemplateFolder(record->SerialNumber);
    record->TempBkgPath = platform::JoinPath(folder, GetColumnText16(s, 7));
    record->TempEffectPath = platform::JoinPath(folder, GetColumnText16(s, 8));
    // Column 12, the thumbnail blob, is not fetched, so a nonzero ThumbImgSize does not mean that
    // ThumbImg holds data.
    record->ThumbImgSize = GetColumnInt(s, 9);
    record->ThumbWidth = GetColumnInt(s, 10);
    record->ThumbHeight = GetColumnInt(s, 11);
    record->ReservInt1 = GetColumnInt(s, 13);
    record->ReservInt2 = GetColumnInt(s, 14);
    record->ReservInt3 = GetColumnInt(s, 15);
    rows.push_back(record);
  }
  // The records change hands only after the last row was read; without an out vector they are
  // freed here.
  if (out) out->insert(out->end(), rows.begin(), rows.end());
  else
    for (TemplateRecord* record : rows) DeleteTemplateRecord(record);
  return 0;
}

int CTemplateDBInfo::DeleteTemplate(const TemplateRecord& record) {
  const int serial = record.SerialNumber;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  {
    // This scope ends the database operation before the folder is deleted, while the store lock
    // stays held until the return.
    CDBOperationGuard operation(this);
    // The rows go together; the folder only once they are gone, so a
    // template that stays listed keeps its pictures.
    if (!BeginTransaction()) return -1;
    // The results of these two deletes are not checked because the object tables are created by
    // the first save of such objects and may not exist yet. The index delete and the commit decide
    // whether the template is gone.
    Exec(L"delete from TemplateTextObjectTable where SerialNumber = " + Num(serial));
    Exec(L"delete from TemplatePhotoObjectTable where SerialNumber = " + Num(serial));
    if (!Exec(L"delete from TemplateIndexTable where SerialNumber = " + Num(serial)) ||
        !CommitTransaction()) {
      RollbackTransaction();
      return -1;
    }
  }
  pagefiles::DeleteFolderInside(m_strFolder, TemplateFolder(serial));
  return 0;
}

// Returns 1 when the new background is stored, 0 for serial 0 or a save that did not go through,
// and -1 when the database or the index table is not available. As in AddTemplate, TempBkgPath is
// left holding the stored name.
int CTemplateDBInfo::UpdateTemplateBackground(TemplateRecord& record) {
  if (record.SerialNumber == 0) return 0;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  const std::wstring folder = TemplateFolder(record.SerialNumber);
  FinishFileMoves(&folder, nullptr);
  if (IsTableExist(kTemplateIndexTable) != 0) return -1;
  if (!BeginTransaction()) return 0;
  pagefiles::CFileCopyGroup copies;
  record.TempBkgPath = PlanPicture(L"Bgk_", record.SerialNumber, record.TempBkgPath, copies);
  copies.Prepare();
  int step = 0;
  ReachSaveStep(&step);
  bool done;
  {
    CStatementGuard update(CreateStatement16(
        m_pDBHandle, L"update TemplateIndexTable set TempBkgPath = ? where SerialNumber = " +
                         Num(record.SerialNumber)));
    done = update && BindText16(update.Get(), 0, record.TempBkgPath) &&
           ExecuteStatement(update.Get());
  }
  return CommitWithFiles(folder, copies, done, &step) ? 1 : 0;
}

// Replaces the whole set of text objects of a template: the delete and the inserts share one
// transaction, so a failed insert brings the old rows back. Unlike SavePhotoObjects, it does not
// refuse an empty list.
int CTemplateDBInfo::SaveTextObjects(const std::vector<CTextObj>& objects, int serial) {
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kTextTable, kCreateTemplateTextObjectTable) != 0) return -1;
  if (!BeginTransaction()) return -1;
  Exec(L"delete from TemplateTextObjectTable where SerialNumber = " + Num(serial));
  // "Resv" matches the ResvInt1 to ResvStr3 columns of this table; the index table spells its own
  // "Reserv".
  const bool ok = objectrows::WriteRows(
      m_pDBHandle, objectrows::InsertTextSql(kTextTable, L"Resv"), objects,
      [](CSQLStatement* s, const CTextObj& o) {
        return objectrows::BindText(s, o, Owner::kTemplate) && ExecuteStatement(s);
      });
  if (!ok || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// Appends to out only after all rows were read, so -1 leaves it unchanged. A template without text
// objects returns 0, but a table that does not exist yet returns -1.
int CTemplateDBInfo::LoadTextObjects(std::vector<CTextObj>* out, int serial) {
  if (serial == 0) return -1;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kTextTable) != 0) return -1;
  std::vector<CTextObj> rows;
  if (!objectrows::ReadRows(
          m_pDBHandle, L"select * from TemplateTextObjectTable where SerialNumber = " + Num(serial),
          &rows, [](CSQLStatement* s) { return objectrows::ReadText(s, Owner::kTemplate); }))
    return -1;
  if (out) out->insert(out->end(), rows.begin(), rows.end());
  return 0;
}

// An empty list is refused, so this call cannot be used to clear the photos of a template.
// ImagePath and Frame of the passed objects are rewritten to the stored names.
int CTemplateDBInfo::SavePhotoObjects(std::vector<CPhotoObj>& objects, int serial) {
  if (objects.empty()) return -1;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  const std::wstring folder = TemplateFolder(serial);
  // The sources may lie in this same folder, so renames still pending there have to be finished
  // before the pictures are read.
  FinishFileMoves(&folder, nullptr);
  if (EnsureTable(kPhotoTable, kCreateTemplatePhotoObjectTable) != 0) return -1;

  // Pictures and frames are named by position; every source is read before
  // any of them is replaced, and the new files take their names only once
  // the rows are stored.
  CTools::CreateFolder(folder.c_str());
  pagefiles::CFileCopyGroup copies;
  // The allocator starts without taken names, so names used by an earlier save can be given out
  // again; it deals with clashes inside this save.
  pagefiles::CNameAllocator names{std::set<std::wstring>()};
  for (size_t i = 0; i < objects.size(); ++i) {
    CPhotoObj& o = objects[i];
    // With serial 20 the third photo (i = 2) asks for 22 and its frame for 122. From the 101st
    // photo on, the ranges meet: i = 100 asks for 120, as the frame of the first photo did.
    // Pictures and frames therefore share one allocator.
    const int number = serial + static_cast<int>(i);
    if (!o.ImagePath.empty() && !pagefiles::Extension(o.ImagePath).empty()) {
      const std::wstring name =
          names.Allocate(Num(number), pagefiles::Extension(o.ImagePath), o.ImagePath);
      // The copy has to be added before ImagePath is overwritten with the bare name, or the source
      // path would be lost.
      copies.AddCopy(o.ImagePath, platform::JoinPath(folder, name));
      o.ImagePath = name;
    } else {
      // A path without an extension counts as no picture, and the row stores an empty name.
      o.ImagePath.clear();
    }
    if (!o.Frame.empty() && !pagefiles::Extension(o.Frame).empty()) {
      const std::wstring name =
          names.Allocate(Num(number + 100), pagefiles::Extension(o.Frame), o.Frame, L"Mask.png");
      const std::wstring destination = platform::JoinPath(folder, name);
      copies.AddCopy(o.Frame, destination);
      // The mask path is derived from the frame path on both sides, so the mask follows the frame
      // to its new name.
      copies.AddCopy(FrameMaskPath(o.Frame), FrameMaskPath(destination));
      o.Frame = name;
    } else {
      o.Frame.clear();
    }
  }
  copies.Prepare();
  int step = 0;
  ReachSaveStep(&step);

  if (!BeginTransaction()) return -1;
  // The old rows go in the same transaction that inserts the new ones, so the stored set changes
  // as a whole.
  Exec(L"delete from TemplatePhotoObjectTable where SerialNumber = " + Num(serial));
  const bool ok = objectrows::WriteRows(
      m_pDBHandle, objectrows::InsertPhotoSql(kPhotoTable), objects,
      [](CSQLStatement* s, CPhotoObj& o) {
        return objectrows::BindPhoto(s, o, Owner::kTemplate) && ExecuteStatement(s);
      });
  return CommitWithFiles(folder, copies, ok, &step) ? 0 : -1;
}

int CTemplateDBInfo::LoadPhotoObjects(std::vector<CPhotoObj>* out, int serial) {
  if (serial == 0) return -1;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  const std::wstring folder = TemplateFolder(serial);
  // Pending renames are finished first so that the names in the rows lead to files that exist
  // under them.
  FinishFileMoves(&folder, nullptr);
  if (IsTableExist(kPhotoTable) != 0) return -1;
  std::vector<CPhotoObj> rows;
  if (!objectrows::ReadRows(
          m_pDBHandle,
          L"select * from  TemplatePhotoObjectTable where SerialNumber = " + Num(serial), &rows,
          [this, &folder](CSQLStatement* s) {
            CPhotoObj o;
            objectrows::ReadPhoto(s, m_strFolder, folder, Owner::kTemplate, &o);
            return o;
          }))
    return -1;
  if (out) out->insert(out->end(), rows.begin(), rows.end());
  return 0;
}

int CTemplateDBInfo::LoadTemplateTypes(std::vector<TemplateTypeItem>* out) {
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kTypeTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, L"select * from  TemplateTypeTable"));
  if (!query) return -1;
  std::vector<TemplateTypeItem> items;
  for (;;) {
    const QueryStep step = StepQuery(query.Get());
    if (step == QueryStep::kDone) break;
    // The items are held by value, so leaving here needs no cleanup, unlike in QueryTemplates.
    if (step == QueryStep::kFailed) return -1;
    TemplateTypeItem item;
    item.TemplateType = GetColumnInt(query.Get(), 0);
    item.TemplateTypeName = GetColumnText16(query.Get(), 1);
    items.push_back(std::move(item));
  }
  if (out) out->insert(out->end(), items.begin(), items.end());
  return 0;
}

// Adds to the types already stored and replaces none. The table has no key, so saving the same
// type twice leaves two rows.
int CTemplateDBInfo::AddTemplateType(const std::vector<TemplateTypeItem>& items) {
  if (items.empty()) return -1;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kTypeTable, kCreateTemplateTypeTable) != 0) return -1;
  if (!BeginTransaction()) return -1;
  bool ok;
  {
    CStatementGuard insert(CreateStatement16(
        m_pDBHandle, L"insert into TemplateTypeTable(TemplateType,TemplateTypeName) values (?,?)"));
    // A statement that could not be prepared makes ok false, which skips the loop and leads to the
    // rollback. One statement serves all items, and both values are bound anew for each.
    ok = static_cast<bool>(insert);
    for (size_t i = 0; ok && i < items.size(); ++i)
      ok = BindInt(insert.Get(), 0, items[i].TemplateType) &&
           BindText16(insert.Get(), 1, items[i].TemplateTypeName) &&
           ExecuteStatement(insert.Get());
  }
  if (!ok || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}
