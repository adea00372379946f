// The content of a diary page: its text and photo object rows, background and
// thumbnail rows, and the files of its date folder. Members of CDiaryDBInfo
// kept apart from the index rows.
#include <sqlite3.h>

#include <cstring>
#include <map>
#include <memory>

#include "RowLoops.h"
#include "PageFiles.h"
#include "QueryStep.h"
#include "StoreOperationLock.h"
#include "foundation/Tools.h"
#include "kernel/Paths.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "store/DiaryDBInfo.h"

// The spare columns begin with Reserv, the prefix SaveTextObjects hands to InsertTextSql; those of
// the photo table begin with Resv.
const wchar_t* const CDiaryDBInfo::kCreateDiaryTextObjectTable =
    L"create table DiaryTextObjectTable(TextNo INTEGER PRIMARY KEY,TextContent,FontType,"
    L"SerialNumber INTEGER,FontSize INTEGER,TextARGB INTEGER,Top INTEGER,Left INTEGER,Height "
    L"INTEGER,Width INTEGER,Angle INTEGER,Layer INTEGER,Style INTEGER, Effect "
    L"INTEGER,SelfSerialNumber INTETER,ReservInt1 INTEGER,ReservInt2 INTEGER,ReservInt3 "
    L"INTEGER,ReservStr1,ReservStr2,ReservStr3)";
const wchar_t* const CDiaryDBInfo::kCreateDiaryPhotoObjectTable =
    L"create table DiaryPhotoObjectTable(PhotoNo INTEGER PRIMARY KEY,ImagePath,SerialNumber "
    L"INTEGER,bkARGB INTEGER,RgnTop INTEGER, RgnLeft INTEGER, RgnHeight INTEGER, RgnWidth "
    L"INTEGER, RgnAngle INTEGER,RgnShapeType,ImgTop INTEGER, ImgLeft INTEGER, ImgHeight INTEGER, "
    L"ImgWidth INTEGER, ImgAngle INTEGER,Layer INTEGER,SelfSerialNumber INTETER,Frame,ResvInt1 "
    L"INTEGER,ResvInt2 INTEGER,ResvInt3 INTEGER,ResvStr1,ResvStr2,ResvStr3)";
// No key keeps a page to one row here; SaveBackground does so by deleting before it inserts. It
// also inserts without column names, and LoadBackground reads the path at position 0, so the
// column order matters.
const wchar_t* const CDiaryDBInfo::kCreateDiaryBKGTable =
    L"create table DiaryBKGTable(BKGPath,EffectPath,SerialNumber INTEGER)";
// As with the backgrounds, the single row per page comes from SaveThumb deleting first. LoadThumb
// expects the blob at position 1.
const wchar_t* const CDiaryDBInfo::kCreateDiaryThumbsTable =
    L"create table DiaryThumbsTable(SerialNumber INTEGER,Img blob)";

namespace {

using objectrows::Num;
using objectrows::Owner;

const wchar_t kTextTable[] = L"DiaryTextObjectTable";
const wchar_t kPhotoTable[] = L"DiaryPhotoObjectTable";
const wchar_t kBackgroundTable[] = L"DiaryBKGTable";
const wchar_t kThumbsTable[] = L"DiaryThumbsTable";
// The file names a photo row gives its date folder: picture, frame, the
// frame's mask and (when asked) the shape.
void AddRowNames(const std::wstring& image, const std::wstring& frame, const std::wstring& shape,
                 bool withShape, std::vector<std::wstring>* names) {
  if (!image.empty()) names->push_back(pagefiles::FileName(image));
  if (!frame.empty()) {
    names->push_back(pagefiles::FileName(frame));
    names->push_back(pagefiles::FileName(FrameMaskPath(frame)));
  }
  if (withShape && !shape.empty()) names->push_back(pagefiles::FileName(shape) + L".png");
}

// Writes a picture held in memory to path with the encoder of the
// destination's extension (JPEG at quality 100); false when there is no
// such encoder or the write failed.
bool WritePicture(Gdiplus::Image* picture, const std::wstring& destination,
                  const std::wstring& path) {
  if (!picture) return false;
  CLSID encoder;
  // The type is taken from destination because path is the temporary file's name, whose extension
  // need not tell the format.
  const CString mime = CTools::GetMimeType(CString(destination.c_str()));
  if (CTools::GetEncoderClsid(mime.GetString(), &encoder) < 0) return false;
  Gdiplus::EncoderParameters parameters;
  // The parameter block holds a pointer to this variable, so it must live until Save returns.
  // ULONG matches the 32-bit value that EncoderParameterValueTypeLong stands for.
  ULONG quality = 100;
  parameters.Count = 1;
  parameters.Parameter[0].Guid = Gdiplus::EncoderQuality;
  parameters.Parameter[0].NumberOfValues = 1;
  parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
  parameters.Parameter[0].Value = &quality;
  const bool jpeg = mime == CString(L"image/jpeg");
  return picture->Save(path.c_str(), &encoder, jpeg ? &parameters : nullptr) == Gdiplus::Ok;
}

// One row past the bound is read, to tell a page at the bound from one over it.
std::wstring PageRowsLimit() { return L" limit " + Num(kMaxPageObjects + 1); }

// False for a page with more rows of one kind than any real page has: the
// file is reported as damaged (and kept from further writes) instead of
// the page being loaded, or replaced by an empty one.
bool WithinPageBound(CDBHandle* handle, size_t rows) {
  // A page with exactly kMaxPageObjects rows passes. One more row is refused, and PageRowsLimit
  // lets just that one extra row through to be seen.
  if (rows <= static_cast<size_t>(kMaxPageObjects)) return true;
  if (handle) NoteDamagedDatabase(handle->db_);
  return false;
}

}  // namespace

// subFolder is joined to the data folder with no separator between them, so it has to bring its
// own. A null subFolder means the data folder itself. The serial number is handed over as the time
// that picks the date.
std::wstring CDiaryDBInfo::PageFolder(int serial, const std::wstring* subFolder) const {
  return CTools::GetDateFolder(m_strFolder + (subFolder ? *subFolder : std::wstring()) + L"\\",
                               serial);
}

// Gathers the file names that photo and background rows hold in this page's date folder, with the
// page's own rows included when withOwn is set. It needs an open connection. False means that the
// names could not all be read, and names may then be partly filled; a caller must not go on as if
// the rest were free, or it could replace or delete a file still in use.
bool CDiaryDBInfo::CollectOtherNames(int serial, std::set<std::wstring>* names, bool withOwn) {
  const std::wstring folder = PageFolder(serial);
  // A page can have many rows, so the folder of each serial number is worked out once and
  // remembered.
  std::map<int, bool> sameFolder;  // serial number -> its date folder is this one
  auto inFolder = [&](int other) {
    auto found = sameFolder.find(other);
    if (found == sameFolder.end())
      found = sameFolder.emplace(other, PageFolder(other) == folder).first;
    return found->second;
  };
  struct Source {
    const wchar_t* table;
    const wchar_t* sql;
  };
  // The background query adds two empty columns so that both queries fit the same reading code,
  // with BKGPath in the picture's place. Neither ends in a where clause, because one may be
  // appended below.
  const Source sources[] = {
      {kPhotoTable,
       L"select SerialNumber, ImagePath, Frame, RgnShapeType from DiaryPhotoObjectTable"},
      {kBackgroundTable, L"select SerialNumber, BKGPath, '', '' from DiaryBKGTable"},
  };
  for (const Source& source : sources) {
    // Negative means the lookup failed, 0 that the table does not exist. A missing table names no
    // files and is skipped, while a failed lookup ends the search.
    const int found = FindTable(source.table);
    if (found < 0) return false;
    if (found == 0) continue;
    CStatementGuard query(CreateStatement16(
        m_pDBHandle, source.sql + (withOwn ? std::wstring() : L" where SerialNumber <> " + Num(serial))));
    if (!query) return false;
    for (;;) {
      const QueryStep step = StepQuery(query.Get());
      if (step == QueryStep::kDone) break;
      if (step == QueryStep::kFailed) return false;
      CSQLStatement* s = query.Get();
      // Pages of one day share a folder, and names can clash only there; rows of other days do not
      // matter.
      if (!inFolder(GetColumnInt(s, 0))) continue;
      std::vector<std::wstring> rowNames;
      AddRowNames(GetColumnText16(s, 1), GetColumnText16(s, 2), GetColumnText16(s, 3), true,
                  &rowNames);
      // Names are kept in the form NameKey gives them, and DeleteUnnamedNow looks them up in the
      // same form.
      for (const std::wstring& name : rowNames) names->insert(pagefiles::NameKey(name));
    }
  }
  return true;
}

// Appends the full paths of the files that the page's photo rows name. Backgrounds are not among
// them, so DeleteDiaryFiles adds that path itself. On false the list may be incomplete.
bool CDiaryDBInfo::CollectPageFiles(int serial, bool withShapes, std::vector<std::wstring>* files) {
  const int found = FindTable(kPhotoTable);
  // No photo table means no files, which is a success; a failed lookup is not.
  if (found <= 0) return found == 0;
  CStatementGuard query(CreateStatement16(
      m_pDBHandle, L"select ImagePath, Frame, RgnShapeType from DiaryPhotoObjectTable where "
                   L"SerialNumber = " + Num(serial)));
  if (!query) return false;
  const std::wstring folder = PageFolder(serial);
  for (;;) {
    const QueryStep step = StepQuery(query.Get());
    if (step == QueryStep::kDone) break;
    if (step == QueryStep::kFailed) return false;
    std::vector<std::wstring> names;
    AddRowNames(GetColumnText16(query.Get(), 0), GetColumnText16(query.Get(), 1),
                GetColumnText16(query.Get(), 2), withShapes, &names);
    for (const std::wstring& name : names) files->push_back(platform::JoinPath(folder, name));
  }
  return true;
}

// Deletes those of the given files that no row names any more. An empty thumbnail means there is
// none to remove.
void CDiaryDBInfo::DeleteUnnamedFiles(int serial, std::vector<std::wstring> files,
                                      const std::wstring& thumbnail, bool removeFolder) {
  CStoreOperationLock lock;
  Deletion deletion{serial, std::move(files), thumbnail, removeFolder};
  // Within a batch the row changes can still be undone, and the rows would then name these files
  // again. The deletion waits for AfterBatch.
  if (InBatch()) {
    m_batchDeletions.push_back(std::move(deletion));
    return;
  }
  if (Open() != 0) return;
  CDBOperationGuard operation(this);
  DeleteUnnamedNow(deletion);
}

// Expects an open connection. Whenever a read fails it stops without deleting further, since a
// file left over does less harm than a missing one.
void CDiaryDBInfo::DeleteUnnamedNow(const Deletion& deletion) {
  // Names the rows hold now, the page's own included, stay: a later save of
  // the batch may have given a name back to a new file.
  std::set<std::wstring> keep;
  if (!CollectOtherNames(deletion.serial, &keep, true)) return;
  for (const std::wstring& file : deletion.files)
    if (!keep.count(pagefiles::NameKey(pagefiles::FileName(file))))
      pagefiles::DeleteInside(m_strFolder, file);
  // No photo or background row names the thumbnail, so the index row decides: it stays while the
  // page is listed, for instance when a batch deleted the page and added it again. Without an
  // index table no page is listed and it goes.
  if (!deletion.thumbnail.empty()) {
    const int found = FindTable(L"DiaryIndexTable");
    if (found < 0) return;
    bool listed = false;
    if (found == 1) {
      std::vector<int> rows;
      if (!objectrows::ReadRows(
              m_pDBHandle,
              L"select SerialNumber from DiaryIndexTable where SerialNumber = " + Num(deletion.serial),
              &rows, [](CSQLStatement* s) { return GetColumnInt(s, 0); }))
        return;
      listed = !rows.empty();
    }
    if (!listed) pagefiles::DeleteInside(m_strFolder, deletion.thumbnail);
  }
  // The date folder goes only when nothing else is left in it.
  const std::wstring folder = PageFolder(deletion.serial);
  // RemoveDirectoryW fails on a folder that still has something in it, and that failure is what
  // keeps the folder for the day's other pages.
  if (deletion.removeFolder && pagefiles::IsInside(m_strFolder, folder))
    RemoveDirectoryW(folder.c_str());
}

void CDiaryDBInfo::AfterBatch(bool committed) {
  CFileMoveStore::AfterBatch(committed);
  std::vector<Deletion> deletions;
  // The member list is emptied whether or not the batch was committed, so nothing queued in an
  // undone batch is carried into the next.
  deletions.swap(m_batchDeletions);
  // An undone batch keeps the rows, and so the files they name.
  if (committed)
    for (const Deletion& deletion : deletions) DeleteUnnamedNow(deletion);
}

bool CDiaryDBInfo::NamesOfOtherPages(int serial, std::set<std::wstring>* names) {
  CStoreOperationLock lock;
  if (Open() != 0) return false;
  CDBOperationGuard operation(this);
  return CollectOtherNames(serial, names);
}

// Gives the page's photo files as they stand now. DeleteDiaryFiles and DeleteRemovedImages call it
// before they change rows, because afterwards the old names are gone.
bool CDiaryDBInfo::FilesOfPage(int serial, bool withShapes, std::vector<std::wstring>* files) {
  CStoreOperationLock lock;
  if (Open() != 0) return false;
  CDBOperationGuard operation(this);
  const std::wstring folder = PageFolder(serial);
  // A stored row may name a file whose rename is still pending, so the renames for this folder are
  // finished before names are turned into paths.
  FinishFileMoves(&folder, nullptr);
  return CollectPageFiles(serial, withShapes, files);
}

// Replaces all text rows of the page. serial only picks the rows to delete: the new rows are bound
// from the objects alone, so each object must already carry the right SerialNumber, as CopyPage
// sees to.
int CDiaryDBInfo::SaveTextObjects(const std::vector<CTextObj>& objects, int serial,
                                  const std::wstring*) {
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kTextTable, kCreateDiaryTextObjectTable) != 0) return -1;
  // The old rows go only together with the new ones coming in.
  if (!BeginTransaction()) return -1;
  DeleteTextRows(serial);
  const bool ok = objectrows::WriteRows(
      m_pDBHandle, objectrows::InsertTextSql(kTextTable, L"Reserv"), objects,
      [](CSQLStatement* s, const CTextObj& o) {
        return objectrows::BindText(s, o, Owner::kDiaryPage) && ExecuteStatement(s);
      });
  // One failed row undoes the delete as well, so the page keeps its former texts.
  if (!ok || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// Appends to out only after the whole read succeeded. -1 covers a failed read and a missing table,
// -2 a page over the row bound.
int CDiaryDBInfo::LoadTextObjects(std::vector<CTextObj>* out, int serial, const std::wstring*) {
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kTextTable) != 0) return -1;
  std::vector<CTextObj> rows;
  if (!objectrows::ReadRows(
          m_pDBHandle, L"select * from DiaryTextObjectTable where SerialNumber = " + Num(serial) + PageRowsLimit(),
          &rows, [](CSQLStatement* s) { return objectrows::ReadText(s, Owner::kDiaryPage); }))
    return -1;
  if (!WithinPageBound(m_pDBHandle, rows.size())) return -2;
  if (out) out->insert(out->end(), rows.begin(), rows.end());
  return 0;
}

// Replaces the page's photo rows and brings the files they name into the date folder. The caller's
// objects are changed on the way: their paths become bare file names, or are cleared when a
// picture or frame has no extension. Null entries are skipped but still count as positions.
int CDiaryDBInfo::SavePhotoObjects(std::vector<CPhotoObj*>& objects, int serial,
                                   const std::wstring* subFolder) {
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  const std::wstring folder = PageFolder(serial, subFolder);
  // Earlier renames are finished before this save starts, since its objects may name files that
  // still wait for theirs.
  FinishFileMoves(&folder, nullptr);
  if (EnsureTable(kPhotoTable, kCreateDiaryPhotoObjectTable) != 0) return -1;
  if (!BeginTransaction()) return -1;

  // Files are named by the page's serial number and the object's position.
  // Names another page of the same day already uses get a suffix; every
  // source is read before anything is replaced, and the new files take their
  // names only once the rows are stored, with the renames recorded in the
  // same transaction so that a kill in between is finished at the next open.
  pagefiles::CFileCopyGroup copies;
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> pictures;
  // A subFolder with a backslash in it switches all file work off: the rows are then stored with
  // the paths as the objects hold them. With null or a plain name the files are copied.
  const bool copyFiles = !(subFolder && subFolder->find(L'\\') != std::wstring::npos);
  if (copyFiles) {
    std::set<std::wstring> others;
    // Without the full list a new file could take a name that another page uses, so the save ends
    // here, before any object has been changed.
    if (!CollectOtherNames(serial, &others)) {
      RollbackTransaction();
      return -1;
    }
    if (!CTools::FolderExists(folder.c_str())) CTools::CreateFolder(folder.c_str());
    pagefiles::CNameAllocator names(std::move(others));
    for (size_t i = 0; i < objects.size(); ++i) {
      CPhotoObj* o = objects[i];
      if (!o) continue;
      // With serial 1000 the object at position 2 asks for the name 1002 for its picture and 1102
      // for its frame. The allocator then settles clashes.
      const int number = serial + static_cast<int>(i);
      const std::wstring imageExtension = pagefiles::Extension(o->ImagePath);
      if (!o->ImagePath.empty() && !imageExtension.empty()) {
        const std::wstring name = names.Allocate(Num(number), imageExtension, o->ImagePath);
        const std::wstring destination = platform::JoinPath(folder, name);
        Gdiplus::Bitmap* edited = o->GetPicture() ? o->GetPictureToSave() : nullptr;
        if (edited) {
          // Owns the bitmap until this method ends, because the writer below holds only a bare
          // pointer to it.
          pictures.emplace_back(edited);
          // A copy is needed: o->ImagePath is overwritten with the new name further down, while
          // the writer still has to find the old file.
          const std::wstring source = o->ImagePath;
          // The edited picture is written; the file it came from when it
          // cannot be encoded.
          copies.AddWrite(
              [edited, destination, source](const std::wstring& temporary) {
                return WritePicture(edited, destination, temporary) ||
                       CopyFileW(source.c_str(), temporary.c_str(), FALSE);
              },
              destination);
        } else {
          copies.AddCopy(o->ImagePath, destination);
        }
        // The row gets the bare name only; LoadPhotoObjects supplies the folder again when it
        // reads.
        o->ImagePath = name;
      } else {
        o->ImagePath.clear();
      }
      // The picture stays with the page's own object; a store copy lets go.
      if (o->GetPicture() && !o->OwnsPicture()) o->DetachPicture();
      if (!o->Frame.empty()) {
        const std::wstring frameExtension = pagefiles::Extension(o->Frame);
        if (!frameExtension.empty()) {
          const std::wstring name =
              names.Allocate(Num(number + 100), frameExtension, o->Frame, L"Mask.png");
          const std::wstring destination = platform::JoinPath(folder, name);
          copies.AddCopy(o->Frame, destination);
          // A frame is two files. Only the frame's name is stored, and the mask's is derived from
          // it again through FrameMaskPath, so both must be copied under matching names.
          copies.AddCopy(FrameMaskPath(o->Frame), FrameMaskPath(destination));
          o->Frame = name;
        } else {
          o->Frame.clear();
        }
      }
      if (!o->RgnShapeType.empty()) {
        const std::wstring name =
            names.Allocate(pagefiles::BareName(o->RgnShapeType), L".png", o->RgnShapeType);
        copies.AddCopy(o->RgnShapeType, platform::JoinPath(folder, name));
        // Shapes are stored without their extension; AddRowNames puts .png back when it needs the
        // file name.
        o->RgnShapeType = pagefiles::BareName(name);
      }
    }
    copies.Prepare();
  }
  int step = 0;
  ReachSaveStep(&step);

  // The old rows go only now, after the sources have been dealt with, and within the open
  // transaction, so a failed insert can still bring them back.
  DeletePhotoRows(serial);
  const bool ok = objectrows::WriteRows(
      m_pDBHandle, objectrows::InsertPhotoSql(kPhotoTable), objects,
      [](CSQLStatement* s, CPhotoObj* o) {
        // A null entry counts as written, otherwise it would fail the whole save.
        return !o || (objectrows::BindPhoto(s, *o, Owner::kDiaryPage) && ExecuteStatement(s));
      });
  // ok is passed on instead of being tested here, which leaves ending the transaction to
  // CommitWithFiles.
  return CommitWithFiles(folder, copies, ok, &step) ? 0 : -1;
}

// The objects appended to out belong to the caller, who must delete them, as CopyPage does. With a
// null out they are freed here. Results are as in LoadTextObjects, with serial 0 refused as well.
int CDiaryDBInfo::LoadPhotoObjects(std::vector<CPhotoObj*>* out, int serial,
                                   const std::wstring* subFolder) {
  if (serial == 0) return -1;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  const std::wstring folder = PageFolder(serial, subFolder);
  FinishFileMoves(&folder, nullptr);
  if (IsTableExist(kPhotoTable) != 0) return -1;
  // Held by unique_ptr until the read and the bound check have passed, so an early return frees
  // the rows already built.
  std::vector<std::unique_ptr<CPhotoObj>> rows;
  if (!objectrows::ReadRows(
          m_pDBHandle, L"select * from  DiaryPhotoObjectTable where SerialNumber = " + Num(serial) + PageRowsLimit(),
          &rows, [this, &folder](CSQLStatement* s) {
            auto o = std::make_unique<CPhotoObj>();
            objectrows::ReadPhoto(s, m_strFolder, folder, Owner::kDiaryPage, o.get());
            return o;
          }))
    return -1;
  if (!WithinPageBound(m_pDBHandle, rows.size())) return -2;
  if (out)
    for (auto& o : rows) out->push_back(o.release());
  return 0;
}

// path works both ways: the source file on entry, the stored bare name afterwards. It is already
// changed when a later step fails, so a caller that needs the source must keep its own copy.
int CDiaryDBInfo::SaveBackground(std::wstring& path, const std::wstring&, int serial,
                                 const std::wstring* subFolder) {
  if (path.empty()) return -1;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  const std::wstring folder = PageFolder(serial, subFolder);
  FinishFileMoves(&folder, nullptr);
  if (EnsureTable(kBackgroundTable, kCreateDiaryBKGTable) != 0) return -1;
  if (!CTools::FolderExists(folder.c_str())) CTools::CreateFolder(folder.c_str());
  // The page's serial number makes the name, so no allocator is used: serial 1000 with a .jpg
  // source gives BackGround_1000.jpg.
  const std::wstring name = L"BackGround_" + Num(serial) + pagefiles::Extension(path);
  const std::wstring source = path;
  path = name;
  if (!BeginTransaction()) return -1;
  pagefiles::CFileCopyGroup copies;
  copies.AddCopy(source, platform::JoinPath(folder, name));
  copies.Prepare();
  int step = 0;
  ReachSaveStep(&step);
  // Declared outside the block because the result is needed after the insert's guard has ended,
  // which happens before the commit.
  bool ok;
  {
    DeleteBackgroundRow(serial);
    CStatementGuard insert(CreateStatement16(m_pDBHandle, L"insert into DiaryBKGTable values(?,?,?)"));
    // The second placeholder, EffectPath, is left unbound, and SQLite stores NULL for it.
    ok = insert && BindText16(insert.Get(), 0, name) && BindInt(insert.Get(), 2, serial) &&
         ExecuteStatement(insert.Get());
  }
  return CommitWithFiles(folder, copies, ok, &step) ? 0 : -1;
}

// Returns 0 also when the page has no background row, and then leaves path alone; callers start
// with an empty string and test it. The subfolder argument is ignored, so the file is looked for
// in the page's plain date folder.
int CDiaryDBInfo::LoadBackground(std::wstring* path, std::wstring*, int serial,
                                 const std::wstring*) {
  if (serial == 0) return -1;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  const std::wstring folder = PageFolder(serial);
  FinishFileMoves(&folder, nullptr);
  if (IsTableExist(kBackgroundTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(
      m_pDBHandle, L"select * from  DiaryBKGTable where SerialNumber = " + Num(serial)));
  if (!query) return -1;
  const QueryStep step = StepQuery(query.Get());
  if (step == QueryStep::kFailed) return -1;
  if (step == QueryStep::kRow && path)
    *path = pagefiles::FileInside(m_strFolder, folder, GetColumnText16(query.Get(), 0));
  return 0;
}

// bytes must point to at least kThumbBytes bytes, since that many are stored whatever the picture.
int CDiaryDBInfo::SaveThumb(const unsigned char* bytes, int serial, const std::wstring*) {
  if (!bytes) return -1;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kThumbsTable, kCreateDiaryThumbsTable) != 0) return -1;
  if (!BeginTransaction()) return -1;
  bool ok;
  {
    DeleteThumbRow(serial);
    CStatementGuard insert(CreateStatement16(m_pDBHandle, L"insert into DiaryThumbsTable values(?,?)"));
    ok = insert && BindInt(insert.Get(), 0, serial) &&
         BindBlob(insert.Get(), 1, bytes, kThumbBytes) && ExecuteStatement(insert.Get());
  }
  if (!ok || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// Unlike LoadBackground it returns -1 when the page has no row. A given out must have room for
// kThumbBytes bytes.
int CDiaryDBInfo::LoadThumb(unsigned char* out, int serial, const std::wstring*) {
  if (serial == 0) return -1;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kThumbsTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(
      m_pDBHandle, L"select * from  DiaryThumbsTable where SerialNumber = " + Num(serial)));
  if (!query || StepQuery(query.Get()) != QueryStep::kRow) return -1;
  int size = 0;
  const void* blob = GetColumnBlob(query.Get(), 1, &size);
  // A short blob holds no thumbnail; nothing is read past its end.
  if (!blob || size < kThumbBytes) return -1;
  // The blob's memory belongs to the statement, so it is copied while the query is still alive.
  if (out) std::memcpy(out, blob, kThumbBytes);
  return 0;
}
