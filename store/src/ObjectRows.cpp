/*
 * Moves text and photo objects between memory and the rows of SQLite tables. The insert statements
 * fix the order of the columns, the bind functions fill the placeholders in that order, and the
 * read functions expect it again, shifted by one because the row's number comes first. The owner
 * decides what the reserved columns mean, so a row must be read with the same owner it was written
 * for.
 */
#include "store/ObjectRows.h"

#include <sqlite3.h>

#include "PageFiles.h"
#include "foundation/Tools.h"
#include "store/FolderBounds.h"

namespace objectrows {

namespace {

bool BindDouble(CSQLStatement* statement, int index, double value) {
  // Indexes in this code start at 0, while SQLite numbers its parameters from 1.
  return statement && sqlite3_bind_double(statement->stmt_, index + 1, value) == SQLITE_OK;
}

}  // namespace

std::wstring Num(int value) { return std::to_wstring(value); }

// A box takes four places from index on: top, left, height and width. Top 10, left 20, bottom 110
// and right 220 are stored as 10, 20, 100, 200.
bool BindBox(CSQLStatement* s, int index, const RECT& box) {
  return BindInt(s, index, box.top) && BindInt(s, index + 1, box.left) &&
         BindInt(s, index + 2, box.bottom - box.top) && BindInt(s, index + 3, box.right - box.left);
}

RECT ReadBox(CSQLStatement* s, int index) {
  RECT box;
  box.top = GetColumnInt(s, index);
  box.left = GetColumnInt(s, index + 1);
  box.bottom = box.top + GetColumnInt(s, index + 2);
  box.right = box.left + GetColumnInt(s, index + 3);
  return box;
}

// The prefix changes only the names of the six reserved columns, not their places, so one BindText
// serves tables that spell them differently.
std::wstring InsertTextSql(const wchar_t* table, const wchar_t* reservePrefix) {
  const std::wstring r = reservePrefix;
  return L"insert into " + std::wstring(table) +
         L"(TextContent,FontType,SerialNumber,FontSize,TextARGB,Top,Left,Height,Width,Angle,"
         L"Layer,Style,Effect,SelfSerialNumber," +
         r + L"Int1," + r + L"Int2," + r + L"Int3," + r + L"Str1," + r + L"Str2," + r +
         L"Str3) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
}

std::wstring InsertPhotoSql(const wchar_t* table) {
  return L"insert into " + std::wstring(table) +
         L"(ImagePath,SerialNumber,bkARGB,RgnTop,RgnLeft,RgnHeight,RgnWidth,RgnAngle,"
         L"RgnShapeType,ImgTop,ImgLeft,ImgHeight,ImgWidth,ImgAngle,Layer,SelfSerialNumber,Frame,"
         L"ResvInt1,ResvInt2,ResvInt3,ResvStr1,ResvStr2,ResvStr3) "
         L"values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
}

bool BindText(CSQLStatement* s, const CTextObj& o, Owner owner) {
  const bool page = owner == Owner::kDiaryPage;
  // A page keeps whole degrees and its style flags packed into the word;
  // a template keeps the angle as it is and the word it was given.
  const bool angle = page ? BindInt(s, 9, StoredAngle(o.m_dAngle)) : BindDouble(s, 9, o.m_dAngle);
  // Each index is the column's place in InsertTextSql. The chain stops at the first bind that
  // fails, so after false the statement is only partly filled and must not be run.
  return BindText16(s, 0, o.TextContent) && BindText16(s, 1, o.FontType) &&
         BindInt(s, 2, o.SerialNumber) && BindInt(s, 3, o.FontSize) &&
         BindInt(s, 4, static_cast<int>(o.m_color)) && BindBox(s, 5, o.m_rect) && angle &&
         BindInt(s, 10, o.Layer) && BindInt(s, 11, page ? o.PackStyle() : o.Style) &&
         BindInt(s, 12, o.Effect) && BindInt(s, 13, o.SelfSerialNumber) &&
         BindInt(s, 14, page ? o.ReservInt1 : o.m_nResvInt1) &&
         BindInt(s, 15, page ? static_cast<int>(o.m_fOutlineWidth * 100.0f) : o.m_nResvInt2) &&
         BindInt(s, 16, o.ReservInt3) && BindText16(s, 17, o.ReservStr1) &&
         BindText16(s, 18, o.ReservStr2) && BindText16(s, 19, o.ReservStr3);
}

CTextObj ReadText(CSQLStatement* s, Owner owner) {
  CTextObj o;
  o.TextNo = GetColumnInt(s, 0);
  o.TextContent = GetColumnText16(s, 1);
  o.FontType = GetColumnText16(s, 2);
  o.SerialNumber = GetColumnInt(s, 3);
  o.FontSize = GetColumnInt(s, 4);
  // The colour is stored as a signed integer with the same bits: 0xFF000000 lies in the row as
  // -16777216 and comes back unchanged.
  o.m_color = static_cast<DWORD>(GetColumnInt(s, 5));
  o.m_rect = ReadBox(s, 6);
  o.m_dAngle = GetColumnInt(s, 10);
  o.Layer = GetColumnInt(s, 11);
  o.Effect = GetColumnInt(s, 13);
  o.SelfSerialNumber = GetColumnInt(s, 14);
  o.ReservInt3 = GetColumnInt(s, 17);
  if (owner == Owner::kDiaryPage) {
    o.UnpackStyle(GetColumnInt(s, 12));
    o.ReservInt1 = GetColumnInt(s, 15);
    // Outline widths are stored in whole hundredths: BindText writes 1.5 as 150, and this line
    // makes 1.5 of it again.
    o.m_fOutlineWidth = static_cast<float>(GetColumnInt(s, 16) / 100.0);
    o.ReservStr1 = GetColumnText16(s, 18);
    o.ReservStr2 = GetColumnText16(s, 19);
    o.ReservStr3 = GetColumnText16(s, 20);
  } else {
    o.Style = GetColumnInt(s, 12);  // the word only: templates keep no flags
    o.m_nResvInt1 = GetColumnInt(s, 15);
    o.m_nResvInt2 = GetColumnInt(s, 16);
  }
  return o;
}

bool BindPhoto(CSQLStatement* s, CPhotoObj& o, Owner owner) {
  // A page's reserved integers carry the flags word (brought up to date
  // first), colour mode and opacity; a template's carry what they were given.
  const bool page = owner == Owner::kDiaryPage;
  const int flags = page ? o.UpdateFlagsWord() : o.m_nResvInt[0];
  // Each box takes four places, so the region fills 3 to 6 and the picture 9 to 12. A column added
  // to InsertPhotoSql shifts the later indexes both here and in ReadPhoto.
  return BindText16(s, 0, o.ImagePath) && BindInt(s, 1, o.SerialNumber) &&
         BindInt(s, 2, static_cast<int>(o.m_color)) && BindBox(s, 3, o.m_rect) &&
         BindInt(s, 7, StoredAngle(o.m_dAngle)) && BindText16(s, 8, o.RgnShapeType) &&
         BindBox(s, 9, o.m_rcImage) && BindInt(s, 13, StoredAngle(o.ImgAngle)) &&
         BindInt(s, 14, o.Layer) && BindInt(s, 15, o.SelfSerialNumber) &&
         BindText16(s, 16, o.Frame) &&
         BindInt(s, 17, flags) &&
         BindInt(s, 18, page ? o.GetColorMode() : o.m_nResvInt[1]) &&
         BindInt(s, 19, page ? o.GetOpacity() : o.m_nResvInt[2]) &&
         BindText16(s, 20, o.ResvStr1) && BindText16(s, 21, o.ResvStr2) &&
         BindText16(s, 22, o.ResvStr3);
}

// Only the last part of the stored value counts, so a value with another folder in front is still
// found by its name. The template's own folder is tried before the Region folder; the result is
// empty when neither has the file.
std::wstring TemplateShapeFile(const std::wstring& folder, const std::wstring& value) {
  const std::wstring name = pagefiles::FileName(value);
  if (name.empty()) return std::wstring();
  for (const std::wstring& place : {folder, CTools::ExeFolder() + L"Region"}) {
    const std::wstring file = pagefiles::FileInside(place, name);
    if (!file.empty() && PathFileExistsW(file.c_str())) return file;
  }
  return std::wstring();
}

// Fills an object the caller supplies, which must not be null. A name that stays within the folder
// is accepted without a look at whether the file exists, except for template shapes.
void ReadPhoto(CSQLStatement* s, const std::wstring& root, const std::wstring& folder, Owner owner,
               CPhotoObj* o) {
  const bool page = owner == Owner::kDiaryPage;
  o->PhotoNo = GetColumnInt(s, 0);
  const std::wstring image = GetColumnText16(s, 1);
  // Every file a row names lies in the owner's folder; a name that leads out
  // of it counts as missing.
  if (!image.empty()) o->ImagePath = pagefiles::FileInside(root, folder, image);
  o->SerialNumber = GetColumnInt(s, 2);
  o->m_color = static_cast<DWORD>(GetColumnInt(s, 3));
  o->m_rect = ReadBox(s, 4);
  o->MarkStale();
  o->m_dAngle = GetColumnInt(s, 8);
  // A page names its own copy of the shape; a template names an installed one.
  const std::wstring shape = GetColumnText16(s, 9);
  // A page row holds the shape's name without its extension: "heart" becomes "heart.png" in the
  // page's folder.
  if (shape.empty())
    o->SetShape(std::wstring());
  else
    o->SetShape(page ? pagefiles::FileInside(root, folder, shape + L".png") : TemplateShapeFile(folder, shape));
  o->m_rcImage = ReadBox(s, 10);
  o->ImgAngle = GetColumnInt(s, 14);
  o->Layer = GetColumnInt(s, 15);
  o->SelfSerialNumber = GetColumnInt(s, 16);
  const std::wstring frame = GetColumnText16(s, 17);
  if (page) {
    if (!frame.empty()) o->SetFrame(pagefiles::FileInside(root, folder, frame));
    o->ApplyFlagsWord(GetColumnInt(s, 18));
    o->SetColorMode(GetColumnInt(s, 19));
    o->SetOpacity(GetColumnInt(s, 20));
    o->ResvStr1 = GetColumnText16(s, 21);
    o->ResvStr2 = GetColumnText16(s, 22);
    o->ResvStr3 = GetColumnText16(s, 23);
  } else {
    if (!frame.empty()) o->Frame = pagefiles::FileInside(root, folder, frame);
    o->m_nResvInt[0] = GetColumnInt(s, 18);
    o->m_nResvInt[1] = GetColumnInt(s, 19);
    o->m_nResvInt[2] = GetColumnInt(s, 20);
  }
}

}  // namespace objectrows
