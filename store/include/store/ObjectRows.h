// The rows of the text and photo object tables. Diary pages and templates
// keep their objects in tables of one layout; they part only in a few fields
// (the text angle and style word, what the reserved integers carry, how shape
// and frame names are read back, whether the reserved strings are read),
// which the owner names. The package a page travels in to the cloud disk
// uses the same tables.
#pragma once

#include <string>
#include <vector>

#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "store/SQLStatement.h"

namespace objectrows {

enum class Owner { kDiaryPage, kTemplate };

std::wstring Num(int value);

// A box kept as top, left, height, width from column index on.
bool BindBox(CSQLStatement* statement, int index, const RECT& box);
RECT ReadBox(CSQLStatement* statement, int index);

// The insert statements: every column but the row number, in the table's
// order. A text table names its reserved columns with reservePrefix
// ("Reserv" or "Resv").
std::wstring InsertTextSql(const wchar_t* table, const wchar_t* reservePrefix);
std::wstring InsertPhotoSql(const wchar_t* table);

// Binds an object to its insert statement (not executed). A page's photo has
// its flags word brought up to date on the way.
bool BindText(CSQLStatement* statement, const CTextObj& object, Owner owner);
bool BindPhoto(CSQLStatement* statement, CPhotoObj& object, Owner owner);

// An object from the current row of a "select *"; file names stored in the
// row are read as names in folder, which lies below root (a page's date
// folder in the person's folder, a template's own folder in the theme
// folder): a name that leads out of folder, or through a link anywhere from
// root down, counts as missing.
CTextObj ReadText(CSQLStatement* statement, Owner owner);
void ReadPhoto(CSQLStatement* statement, const std::wstring& root, const std::wstring& folder,
               Owner owner, CPhotoObj* object);

// The shape file of a template row's shape value: the file of that name in
// the template's own folder, else the installed shape of that name in the
// program's Region folder; empty when neither is there. Rows keep
// "Region\<file>", or the full path of a page's copy when the template was
// saved from a page; only the name counts, so no row reaches another file.
std::wstring TemplateShapeFile(const std::wstring& folder, const std::wstring& value);

}  // namespace objectrows
