#include "store/BasicPersonDBInfo.h"

#include <cstring>
#include <new>

#include "StoreOperationLock.h"
#include "foundation/Tools.h"

namespace {

const wchar_t kPersonTable[] = L"BasicPersonTable";
const wchar_t kNetDiskTable[] = L"NetDiskTable";
const wchar_t kCreatePersonTable[] =
    L"create table BasicPersonTable(UserName,PassWord,NickName,Sex,HighBirthday INTEGER,LowBirthday INTEGER,"
    L"Hobby,RegTime,Introduction,CurrentUser,Blood,Animal,Star,BirthPlace,Declaration,PhotoW,PhotoH,UserPhoto)";
const wchar_t kInsertPerson[] =
    L"insert into BasicPersonTable(UserName,PassWord,NickName,Sex,HighBirthday,LowBirthday,Hobby,RegTime,"
    L"Introduction,CurrentUser,Blood,Animal,Star,BirthPlace,Declaration,PhotoW,PhotoH,UserPhoto) "
    L"values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
const wchar_t kCreateNetDiskTable[] =
    L"create table NetDiskTable(NetDiskType INTEGER,NetDiskUserName,NetDiskPassWord,NetDiskSid,NetDiskSecret,"
    L"NetDiskTotalSpace,NetDiskRemainSpace,NetDiskResv1,NetDiskResv2,NetDiskResv3,NetDiskResv4,NetDiskResv5)";
const wchar_t kInsertNetDisk[] =
    L"insert into NetDiskTable(NetDiskType,NetDiskUserName,NetDiskPassWord,NetDiskSid,NetDiskSecret,"
    L"NetDiskTotalSpace,NetDiskRemainSpace,NetDiskResv1,NetDiskResv2,NetDiskResv3,NetDiskResv4,NetDiskResv5) "
    L"values(?,?,?,?,?,?,?,?,?,?,?,?)";

// A profile photo is at most this many pixels a side; larger sizes read from
// a file are taken as damage, not as a picture.
const int kMaxPhotoSide = 8192;

std::string* NetDiskTexts(NetDiskRecord& r, int i) {
  std::string* texts[] = {&r.NetDiskUserName, &r.NetDiskPassWord, &r.NetDiskSid,   &r.NetDiskSecret,
                          &r.NetDiskTotalSpace, &r.NetDiskRemainSpace, &r.NetDiskResv1, &r.NetDiskResv2,
                          &r.NetDiskResv3, &r.NetDiskResv4, &r.NetDiskResv5};
  return texts[i];
}

// Byte count of a W × H × 4 picture, or 0 when the size is not sane.
int PhotoBytes(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxPhotoSide || height > kMaxPhotoSide) return 0;
  return width * height * 4;
}

}  // namespace

CBasicPersonDBInfo::CBasicPersonDBInfo(std::wstring dataFolder) : m_strDataFolder(std::move(dataFolder)) {}

std::wstring CBasicPersonDBInfo::FilePath() const { return m_strDataFolder + L"\\UserData.db"; }

int CBasicPersonDBInfo::CreatePersonTable(const PersonRecord&) {
  // The folder too: two threads making it at once must not fail each other.
  CStoreOperationLock lock;
  if (!CTools::CreateFolder(m_strDataFolder.c_str())) return -1;
  CTools::CreateThumbCacheFiles((m_strDataFolder + L"\\UserPhoto").c_str());
  if (OpenDB(FilePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  return EnsureTable(kPersonTable, kCreatePersonTable);
}

int CBasicPersonDBInfo::SavePerson(const PersonRecord& r) {
  CStoreOperationLock lock;
  if (OpenDB(FilePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kPersonTable, kCreatePersonTable) != 0) return -1;
  // Delete and insert together, so a failed insert keeps the old profile.
  if (!BeginTransaction()) return -1;
  CStatementGuard remove(CreateStatement16(m_pDBHandle, L"delete from BasicPersonTable where UserName = ?"));
  if (!remove || !BindText16(remove.Get(), 0, r.UserName) || !ExecuteStatement(remove.Get())) return -1;
  CStatementGuard insert(CreateStatement16(m_pDBHandle, kInsertPerson));
  if (!insert) return -1;
  CSQLStatement* s = insert.Get();
  const int photoBytes = r.UserPhoto ? PhotoBytes(r.PhotoW, r.PhotoH) : 0;
  const bool bound = BindText16(s, 0, r.UserName) && BindText16(s, 1, r.PassWord) &&
                     BindText16(s, 2, r.NickName) && BindText16(s, 3, r.Sex) && BindInt(s, 4, r.HighBirthday) &&
                     BindInt(s, 5, r.LowBirthday) && BindText16(s, 6, r.Hobby) && BindText16(s, 7, r.RegTime) &&
                     BindText16(s, 8, r.Introduction) && BindText16(s, 9, r.CurrentUser) &&
                     BindInt(s, 10, r.Blood) && BindInt(s, 11, r.Animal) && BindInt(s, 12, r.Star) &&
                     BindText16(s, 13, r.BirthPlace) && BindText16(s, 14, r.Declaration) &&
                     BindInt(s, 15, r.PhotoW) && BindInt(s, 16, r.PhotoH) &&
                     BindBlob(s, 17, r.UserPhoto, photoBytes);
  if (!bound || !ExecuteStatement(s)) return -1;
  return CommitTransaction() ? 0 : -1;
}

int CBasicPersonDBInfo::LoadPerson(PersonRecord& out) {
  CStoreOperationLock lock;
  if (OpenDB(FilePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kPersonTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, L"select * from BasicPersonTable"));
  if (!query) return -1;
  CSQLStatement* s = query.Get();
  PersonRecord found = out;
  unsigned char* loadedPhoto = nullptr;  // a buffer of this load, replaced when a later row has one
  while (FetchRow(s)) {
    found.UserName = GetColumnText16(s, 0);
    found.PassWord = GetColumnText16(s, 1);
    found.NickName = GetColumnText16(s, 2);
    found.Sex = GetColumnText16(s, 3);
    found.HighBirthday = GetColumnInt(s, 4);
    found.LowBirthday = GetColumnInt(s, 5);
    found.Hobby = GetColumnText16(s, 6);
    found.RegTime = GetColumnText16(s, 7);
    found.Introduction = GetColumnText16(s, 8);
    found.CurrentUser = GetColumnText16(s, 9);
    found.Blood = GetColumnInt(s, 10);
    found.Animal = GetColumnInt(s, 11);
    found.Star = GetColumnInt(s, 12);
    found.BirthPlace = GetColumnText16(s, 13);
    found.Declaration = GetColumnText16(s, 14);
    found.PhotoW = GetColumnInt(s, 15);
    found.PhotoH = GetColumnInt(s, 16);
    if (found.PhotoW == 0 || found.PhotoH == 0) continue;
    // Copy only a blob that holds the whole picture of a sane size; anything
    // else is "no picture" rather than a read past the blob's end.
    int blobBytes = 0;
    const void* blob = GetColumnBlob(s, 17, &blobBytes);
    const int photoBytes = PhotoBytes(found.PhotoW, found.PhotoH);
    unsigned char* pixels = (blob && photoBytes > 0 && blobBytes >= photoBytes)
                                ? new (std::nothrow) unsigned char[photoBytes]
                                : nullptr;
    if (!pixels) {
      found.PhotoW = 0;
      found.PhotoH = 0;
      continue;
    }
    std::memcpy(pixels, blob, static_cast<size_t>(photoBytes));
    delete[] loadedPhoto;
    loadedPhoto = pixels;
    found.UserPhoto = pixels;
  }
  if (!FetchFinished(s)) {
    delete[] loadedPhoto;
    return -1;
  }
  out = found;
  return 0;
}

int CBasicPersonDBInfo::SaveNetDisk(const NetDiskRecord& record) {
  CStoreOperationLock lock;
  if (OpenDB(FilePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kNetDiskTable, kCreateNetDiskTable) != 0) return -1;
  if (!BeginTransaction()) return -1;
  CStatementGuard remove(CreateStatement16(m_pDBHandle, L"delete from NetDiskTable where NetDiskType = ?"));
  if (!remove || !BindInt(remove.Get(), 0, record.NetDiskType) || !ExecuteStatement(remove.Get())) return -1;
  CStatementGuard insert(CreateStatement16(m_pDBHandle, kInsertNetDisk));
  if (!insert || !BindInt(insert.Get(), 0, record.NetDiskType)) return -1;
  NetDiskRecord copy = record;
  for (int i = 0; i < 11; ++i)
    if (!BindText(insert.Get(), 1 + i, *NetDiskTexts(copy, i))) return -1;
  if (!ExecuteStatement(insert.Get())) return -1;
  return CommitTransaction() ? 0 : -1;
}

int CBasicPersonDBInfo::LoadNetDisk(NetDiskRecord& record) {
  CStoreOperationLock lock;
  if (OpenDB(FilePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kNetDiskTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, L"select * from NetDiskTable where NetDiskType = ?"));
  if (!query || !BindInt(query.Get(), 0, record.NetDiskType)) return -1;
  NetDiskRecord found = record;
  while (FetchRow(query.Get())) {
    found.NetDiskType = GetColumnInt(query.Get(), 0);
    for (int i = 0; i < 11; ++i) *NetDiskTexts(found, i) = GetColumnText(query.Get(), 1 + i);
  }
  if (!FetchFinished(query.Get())) return -1;
  record = found;
  return 0;
}
