// The profile row, written and read in one place for the person's store and
// the cloud disk's account copy.
#include "store/PersonRow.h"

#include <cstring>
#include <new>

namespace personrow {

const wchar_t kTable[] = L"BasicPersonTable";
const wchar_t kCreateTable[] =
    L"create table BasicPersonTable(UserName,PassWord,NickName,Sex,HighBirthday INTEGER,LowBirthday INTEGER,"
    L"Hobby,RegTime,Introduction,CurrentUser,Blood,Animal,Star,BirthPlace,Declaration,PhotoW,PhotoH,UserPhoto)";
const wchar_t kInsert[] =
    L"insert into BasicPersonTable(UserName,PassWord,NickName,Sex,HighBirthday,LowBirthday,Hobby,RegTime,"
    L"Introduction,CurrentUser,Blood,Animal,Star,BirthPlace,Declaration,PhotoW,PhotoH,UserPhoto) "
    L"values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

namespace {

// A profile photo is at most this many pixels a side; larger sizes read from
// a file are taken as damage, not as a picture.
const int kMaxPhotoSide = 8192;

// Byte count of a W × H × 4 picture, or 0 when the size is not sane.
int PhotoBytes(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxPhotoSide || height > kMaxPhotoSide) return 0;
  return width * height * 4;
}

}  // namespace

bool Bind(CSQLStatement* s, const PersonRecord& r) {
  if (!s) return false;
  const int photoBytes = r.UserPhoto ? PhotoBytes(r.PhotoW, r.PhotoH) : 0;
  return BindText16(s, 0, r.UserName) && BindText16(s, 1, r.PassWord) && BindText16(s, 2, r.NickName) &&
         BindText16(s, 3, r.Sex) && BindInt(s, 4, r.HighBirthday) && BindInt(s, 5, r.LowBirthday) &&
         BindText16(s, 6, r.Hobby) && BindText16(s, 7, r.RegTime) && BindText16(s, 8, r.Introduction) &&
         BindText16(s, 9, r.CurrentUser) && BindInt(s, 10, r.Blood) && BindInt(s, 11, r.Animal) &&
         BindInt(s, 12, r.Star) && BindText16(s, 13, r.BirthPlace) && BindText16(s, 14, r.Declaration) &&
         BindInt(s, 15, r.PhotoW) && BindInt(s, 16, r.PhotoH) && BindBlob(s, 17, r.UserPhoto, photoBytes);
}

void Read(CSQLStatement* s, PersonRecord& found, unsigned char** loadedPhoto) {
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
  if (found.PhotoW == 0 || found.PhotoH == 0) return;
  int blobBytes = 0;
  const void* blob = GetColumnBlob(s, 17, &blobBytes);
  const int photoBytes = PhotoBytes(found.PhotoW, found.PhotoH);
  unsigned char* pixels =
      (blob && photoBytes > 0 && blobBytes >= photoBytes) ? new (std::nothrow) unsigned char[photoBytes] : nullptr;
  if (!pixels) {
    found.PhotoW = 0;
    found.PhotoH = 0;
    return;
  }
  std::memcpy(pixels, blob, static_cast<size_t>(photoBytes));
  delete[] *loadedPhoto;
  *loadedPhoto = pixels;
  found.UserPhoto = pixels;
}

}  // namespace personrow
