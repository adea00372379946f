// Writes the installation's themes and thumbnail caches into the program
// folder, with the page model and the resource library themselves:
//   - every theme of Themes.cpp as a stored template (Theme/ovthumbs.db,
//     files in Theme/<serial>/; theme k has TemplateNo and serial number k)
//     and its page drawn to "Theme/<name>.tmp" (an 800 × 600 JPEG);
//   - the theme categories (TemplateTypeTable, ovThumbsTypeTable) and each
//     theme row's Type;
//   - the theme thumbnails through UpdateUserCache (kind 6, source 1) in
//     template order, so ImgNo k is theme k;
//   - the local cache of every other kind through RefreshLocalCache;
//   - Theme/template_config.xml with its "default" template in Theme/default/.
// Installed rows hold no absolute path: shapes are stored as "Region\<file>".
// Everything is read back; anything missing or wrong fails the run.
//
// Usage: MakeDiaryThemes <program folder>
#include <sqlite3.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Themes.h"
#include "diary/model/GetDiaryEditRes.h"
#include "diary/model/PageDoc.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/ProgramFolder.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "store/TemplateDBInfo.h"
#include "store/TemplateRecord.h"

namespace fs = std::filesystem;
using namespace diarythemes;

namespace {

// Cleared by Fail and not set again. main reads it between its steps and for the exit code, and
// MakeThemes reads it after building a theme, so helpers can report a problem without returning
// it.
bool g_ok = true;

// Returns false so that a bool function can end with "return Fail(...)". Calling it does not stop
// the run: a caller that ignores the result goes on and may report further problems.
bool Fail(const std::wstring& what) {
  std::fprintf(stderr, "MakeDiaryThemes: %s\n", WideToAnsi(what).c_str());
  g_ok = false;
  return false;
}

fs::path P(const std::wstring& path) { return fs::path(WideToAnsi(path)); }

// The resource library with its cache routines at hand.
class CInstalledCaches : public CGetDiaryEditRes {
 public:
  using CGetDiaryEditRes::CGetDiaryEditRes;
  using CGetDiaryEditRes::RefreshLocalCache;
};

// A picture the page can use: it decodes and has a size.
bool IsPicture(const std::wstring& path) {
  // A Bitmap reports a bad file through its status rather than by throwing, so the status is
  // tested before the size.
  Gdiplus::Bitmap picture(path.c_str());
  return picture.GetLastStatus() == Gdiplus::Ok && picture.GetWidth() > 0 && picture.GetHeight() > 0;
}

// The theme's page in memory, as applying its template builds it, and the
// rows the template store keeps of it.
struct BuiltTheme {
  // Set even when BuildTheme gives up early, so it is not null. The vectors beside it hold
  // separate copies for the store, not the objects appended to the page.
  std::unique_ptr<CDiaryPageDoc> page;
  std::vector<CTextObj> texts;
  std::vector<CPhotoObj> photos;
};

// Failure shows in g_ok, not in the result. A bad background returns a page without objects, while
// a bad frame, shape or ornament is reported and building goes on, so one run can list several
// faults. The caller must test g_ok before it uses the result.
BuiltTheme BuildTheme(const ThemeDef& theme, int serial, const std::wstring& root) {
  BuiltTheme built;
  built.page = std::make_unique<CDiaryPageDoc>(0);
  const std::wstring background = root + L"BKGround/" + theme.background;
  if (!IsPicture(background)) {
    Fail(background + L" is no picture");
    return built;
  }
  built.page->SetBackground(background);
  // One counter runs through photos and then texts. The first theme has 3 photos and 4 texts, so
  // its photos get layers 0 to 2 and its texts 3 to 6.
  int layer = 0;
  for (const PhotoDef& def : theme.photos) {
    auto* photo = new CPhotoObj();
    photo->SetRect(RECT{def.left, def.top, def.right, def.bottom});
    photo->SetAngle(def.angle);
    if (def.frame) {
      const std::wstring frame = root + L"PhotoFrame/" + def.frame;
      // A frame needs two files, the picture and the mask whose path is derived from it, so both
      // are checked.
      if (!IsPicture(frame) || !IsPicture(FrameMaskPath(frame))) Fail(frame + L" or its mask is no picture");
      photo->SetFrame(frame);
    }
    // The shape goes in as the installed name, such as "Region\heart.png", without the root that
    // frames and ornaments get. A result other than 0 means the shape was not accepted.
    if (def.shape && photo->SetShape(def.shape) != 0) Fail(std::wstring(def.shape) + L" names no installed shape");
    if (def.ornament) {
      const std::wstring ornament = root + L"Ornament/" + def.ornament;
      if (!IsPicture(ornament)) Fail(ornament + L" is no picture");
      photo->SetImage(ornament);
    }
    photo->Layer = layer++;
    photo->SerialNumber = serial;
    // The stored row is a second object, filled once layer and serial number are set on the page's
    // photo. Its own changes come after CopyForStore, which could otherwise overwrite them, and
    // before push_back, which copies the row as it then stands.
    CPhotoObj row;
    photo->CopyForStore(row);
    row.DetachPicture();
    row.SerialNumber = serial;
    // The row keeps the shape by its installed name, never a full path.
    row.RgnShapeType = def.shape ? def.shape : L"";
    built.photos.push_back(row);
    built.page->AppendObject(photo);
  }
  for (const TextDef& def : theme.texts) {
    auto* text = new CTextObj();
    text->SetRect(RECT{def.left, def.top, def.right, def.bottom});
    text->SetColor(def.argb);
    text->FontSize = def.size;
    text->FontType = def.face;
    text->TextContent = def.text;
    text->SetAngle(def.angle);
    text->Layer = layer++;
    text->SerialNumber = serial;
    // The copy is taken after the last field is set; a property assigned below this line would
    // reach the page but not the stored row.
    built.texts.push_back(*text);
    built.page->AppendObject(text);
  }
  return built;
}

bool SaveJpeg(Gdiplus::Bitmap* picture, const std::wstring& path) {
  CLSID jpeg{};
  if (!picture || !CTools::GetEncoderClsid(L"image/jpeg", &jpeg)) return Fail(L"no JPEG encoder");
  Gdiplus::EncoderParameters parameters{};
  // The encoder parameter holds a pointer to this variable, so it must live until Save returns.
  // The scale runs from 0 to 100.
  ULONG quality = 92;
  parameters.Count = 1;
  parameters.Parameter[0].Guid = Gdiplus::EncoderQuality;
  parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
  parameters.Parameter[0].NumberOfValues = 1;
  parameters.Parameter[0].Value = &quality;
  if (picture->Save(path.c_str(), &jpeg, &parameters) != Gdiplus::Ok) return Fail(L"cannot write " + path);
  return true;
}

// Runs statements on an installed database; false on the first failure.
bool Run(const std::wstring& db, const std::vector<std::pair<std::string, std::vector<std::string>>>& statements) {
  sqlite3* handle = nullptr;
  // SQLite usually hands back a handle even when opening fails, so it is closed on that path too.
  if (sqlite3_open(WideToAnsi(db).c_str(), &handle) != SQLITE_OK) {
    sqlite3_close(handle);
    return Fail(L"cannot open " + db);
  }
  // The statements share one transaction. If one fails, commit is skipped and closing the handle
  // rolls back the earlier ones, so the database gets the whole list or nothing.
  bool ok = sqlite3_exec(handle, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (const auto& [sql, values] : statements) {
    sqlite3_stmt* statement = nullptr;
    // Once ok is false the prepare is skipped and statement stays null, which sqlite3_finalize
    // accepts. The remaining rounds of the loop therefore do nothing.
    ok = ok && sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    // SQLite numbers parameters from 1, hence i + 1. Values are bound as text; the INTEGER column
    // of ovThumbsTypeTable turns "21" into the number 21.
    for (size_t i = 0; ok && i < values.size(); ++i)
      ok = sqlite3_bind_text(statement, int(i) + 1, values[i].c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK;
    // SQLITE_DONE suits statements without result rows. A select that yields a row would return
    // SQLITE_ROW and count as a failure here.
    ok = ok && sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
  }
  ok = ok && sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(handle);
  return ok ? true : Fail(L"cannot write the categories into " + db);
}

// What a fresh run replaces: the caches, the themes and the default template.
void RemoveOld(const std::wstring& root) {
  // With an error code the filesystem calls don't throw, so files that are absent on a first run
  // do not stop it.
  std::error_code ignored;
  for (const wchar_t* kind : {L"BKGround", L"Region", L"PhotoFrame", L"Ornament", L"Font", L"Theme"})
    fs::remove(P(root + kind + L"/ovthumbs.db"), ignored);
  const std::wstring theme = root + L"Theme/";
  // Works from the present theme table: serial folders 1 to its size and the present names. Files
  // under a number or name that has left the table stay where they are.
  for (size_t k = 1; k <= Themes().size(); ++k) {
    fs::remove_all(P(theme + std::to_wstring(k)), ignored);
    fs::remove(P(theme + Themes()[k - 1].name + L".tmp"), ignored);
  }
  fs::remove_all(P(theme + L"default"), ignored);
  fs::remove(P(theme + L"template_config.xml"), ignored);
}

// Works in three stages: store the themes and draw their pages, make thumbnails from those
// pictures, then write categories and types into the database. The last stage updates thumbnail
// rows by ImgNo, so it has to follow UpdateUserCache.
void MakeThemes(const std::wstring& root) {
  const std::wstring folder = root + L"Theme/";
  CTools::CreateFolder(folder.c_str());
  CTemplateDBInfo store(folder);
  ResPathList pictures;
  int serial = 0;
  for (const ThemeDef& theme : Themes()) {
    // Raised before use, so the first theme gets 1. The number is the theme's place in the table,
    // which RemoveOld and Check count on when they derive it again.
    ++serial;
    BuiltTheme built = BuildTheme(theme, serial, root);
    if (!g_ok) return;
    TemplateRecord record;
    record.TemplateName = theme.name;
    record.SerialNumber = serial;
    record.PreTime = theme.preDays;
    record.EndTime = theme.endDays;
    record.TemplateType = theme.type;
    record.TempHintContent = theme.hint;
    record.TempBkgPath = built.page->GetBackgroundPath();
    // Zero means success. The || chain stops at the first failure, so no text or photo rows are
    // written for a template that could not be added.
    if (store.AddTemplate(record) != 0 || store.SaveTextObjects(built.texts, serial) != 0 ||
        store.SavePhotoObjects(built.photos, serial) != 0) {
      Fail(L"cannot store the theme " + std::wstring(theme.name));
      return;
    }
    // The pointer owns the drawn page and frees it at the end of this round. SaveJpeg accepts null
    // and reports it.
    std::unique_ptr<Gdiplus::Bitmap> picture(built.page->MakeThumbnail());
    const std::wstring path = folder + theme.name + L".tmp";
    if (!SaveJpeg(picture.get(), path)) return;
    // Added in table order, after the file exists: the position in this list decides the
    // thumbnail's number.
    pictures.push_back(path);
  }

  std::vector<TemplateTypeItem> types;
  // The create statement stands first because the inserts below need its table. It has no "if not
  // exists", so it relies on RemoveOld having deleted the previous database.
  std::vector<std::pair<std::string, std::vector<std::string>>> statements{
      {"create table ovThumbsTypeTable(TypeNumber INTEGER, TypeContent)", {}}};
  for (const CategoryDef& category : Categories()) {
    TemplateTypeItem item;
    item.TemplateType = category.number;
    item.TemplateTypeName = category.name;
    types.push_back(item);
    statements.push_back({"insert into ovThumbsTypeTable(TypeNumber, TypeContent) values (?, ?)",
                          {std::to_string(category.number), WideToAnsi(category.name)}});
  }
  if (store.AddTemplateType(types) != 0) Fail(L"cannot store the template categories");

  // Theme k's picture gets ImgNo k: the strip's item k is template k.
  CInstalledCaches caches(root);
  if (caches.UpdateUserCache(RES_KIND_THEME, CACHE_SOURCE_LOCAL, pictures) != 0)
    Fail(L"cannot make the theme thumbnails");
  // For example, the third theme has type 21, so the row with ImgNo 3 gets Type 21.
  for (size_t k = 1; k <= Themes().size(); ++k)
    statements.push_back({"update ovThumbsTable set Type = ? where ImgNo = ?",
                          {std::to_string(Themes()[k - 1].type), std::to_string(k)}});
  // The result can be dropped because Run has already called Fail if anything went wrong.
  Run(folder + L"ovthumbs.db", statements);
}

void MakeDefaultTemplate(const std::wstring& root) {
  const std::wstring folder = root + L"Theme/default/";
  std::error_code error;
  fs::create_directories(P(folder), error);
  // The copy takes the name that the template's XML gives for its background. It also resets
  // error, so the one test below covers the folder as well: without the folder the copy fails.
  fs::copy_file(P(root + L"BKGround/" + kDefaultBackground), P(folder + L"background.jpg"),
                fs::copy_options::overwrite_existing, error);
  if (error) Fail(L"cannot copy the default template's background");
  // Binary mode keeps the line ends as written in the constant. If opening fails the stream is
  // already bad and the output does nothing, so the test after it catches that too.
  std::ofstream xml(P(root + L"Theme/template_config.xml"), std::ios::binary);
  xml << kDefaultTemplateXml;
  if (!xml.good()) Fail(L"cannot write template_config.xml");
}

void MakeLocalCaches(const std::wstring& root) {
  CInstalledCaches caches(root);
  for (int kind : {RES_KIND_BKGROUND, RES_KIND_REGION, RES_KIND_PHOTOFRAME, RES_KIND_ORNAMENT, RES_KIND_FONT}) {
    // A failure does not end the loop, so each kind that cannot be built is named in the same run.
    if (caches.RefreshLocalCache(kind) != 0) Fail(L"cannot build the local cache of kind " + std::to_wstring(kind));
  }
}

// ---- reading back ---------------------------------------------------------------------

int CountFiles(const std::wstring& folder, const std::wstring& ext) {
  // A folder that cannot be read gives an empty iteration and the count 0. Subfolders are not
  // entered, and a name counts if it contains ext anywhere, with matching case.
  int count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(P(folder), error))
    if (entry.is_regular_file() && Utf8ToWide(entry.path().filename().string()).find(ext) != std::wstring::npos)
      ++count;
  return count;
}

void Check(const std::wstring& root) {
  // A new library object reads the result from the program folder instead of reusing the one that
  // wrote it.
  CGetDiaryEditRes library(root);
  for (int kind = 0; kind < RES_KIND_COUNT; ++kind) {
    if (kind == RES_KIND_USERPHOTO) continue;
    std::wstring folder = root, ext;
    library.AppendKindFolder(kind, folder);
    library.AppendKindExtension(kind, ext);
    const int files = CountFiles(folder, ext);
    int rows = 0;
    // The call comes first because it fills rows. No rows is a failure even when the folder has no
    // files either, so a kind cannot pass by being empty.
    if (library.CountCacheItems(kind, CACHE_SOURCE_LOCAL, &rows) != 0 || rows == 0 || rows != files)
      Fail(folder + L"ovthumbs.db holds " + std::to_wstring(rows) + L" rows for " + std::to_wstring(files) +
           L" files");
    ResThumbList items;
    library.QueryItems(kind, CACHE_SOURCE_LOCAL, 1, rows + 1, items);
    for (const ResThumbInfo& item : items) {
      std::wstring path;
      library.GetItemPath(kind, CACHE_SOURCE_LOCAL, item.nImgNo, path);
      if (!item.pPixels || !IsPicture(path)) Fail(path + L" has no thumbnail or is no picture");
    }
    // Frees the thumbnails, so it must stay after the loop that looks at pPixels.
    FreeResThumbList(items);
  }
  CTemplateDBInfo store(root + L"Theme/");
  for (size_t k = 1; k <= Themes().size(); ++k) {
    int serial = 0;
    library.GetTemplateSerialNumber(RES_KIND_THEME, int(k), &serial);
    std::wstring picture;
    library.GetItemPath(RES_KIND_THEME, CACHE_SOURCE_LOCAL, int(k), picture);
    std::vector<TemplateRecord*> found;
    store.QueryTemplates(&found, 0, 0, serial);
    // The size test guards found[0] in the conditions after it. The expected name comes from the
    // table and the expected picture path from the stored name, so a shifted number shows up in
    // either.
    const bool same = found.size() == 1 && found[0]->TemplateName == Themes()[k - 1].name &&
                      picture == root + L"Theme/" + found[0]->TemplateName + L".tmp" &&
                      IsPicture(found[0]->TempBkgPath);
    // The records are freed after the comparison, which still reads the first of them.
    for (TemplateRecord* record : found) DeleteTemplateRecord(record);
    if (!same) Fail(L"theme " + std::to_wstring(k) + L" does not match its template");
  }
  CDiaryPageDoc page(0);
  // The default template's XML has two texts and one image, which makes 3 objects; its background
  // is not counted among them. Adding an object there means changing this number.
  if (!page.ApplyTemplateXml(root + L"Theme/template_config.xml", L"default") || !page.GetBackground() ||
      page.GetBackground()->GetLastStatus() != Gdiplus::Ok || page.GetObjectCount() != 3)
    Fail(L"the default template does not build its page");
}

}  // namespace

// Exit codes are 0 for success, 1 for a reported failure and 2 for wrong usage.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeDiaryThemes <program folder>\n");
    return 2;
  }
  // Qt picks its platform while QApplication is constructed, so this must come first. Offscreen
  // lets the tool run without a display, and a value already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Must precede ExeFolder, which supplies the root. Other functions append names such as "Theme/"
  // directly to that root, so it has to end in a separator.
  platform::SetProgramFolder(argv[1]);
  CTools::GetInstance();
  const std::wstring root = CTools::ExeFolder();

  RemoveOld(root);
  MakeLocalCaches(root);
  // A later step runs only while nothing has failed, as it builds on the files of the earlier
  // ones.
  if (g_ok) MakeThemes(root);
  if (g_ok) MakeDefaultTemplate(root);
  if (g_ok) Check(root);
  // Reached after failures too, because the steps above report through g_ok instead of leaving
  // main.
  CTools::Release();
  if (!g_ok) return 1;
  std::printf("MakeDiaryThemes: %zu themes, the default template and the local caches written\n", Themes().size());
  return 0;
}
