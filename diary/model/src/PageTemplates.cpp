// Pages built from templates (the template store, the description file
// template_config.xml) and pages stored as templates.
#include <tinyxml.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PageRows.h"
#include "diary/model/GetDiaryEditRes.h"
#include "diary/model/PageDoc.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "mfc/Afx.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "store/ITemplateDBInfo.h"
#include "store/Person.h"
#include "store/TemplateStore.h"

namespace {

CDiaryPageDoc::DownLoadResourceProc g_downLoadResource = nullptr;

// The template store of the current person, or null without an application
// object, a person or a store.
ITemplateDBInfo* CurrentTemplateStore() {
  if (!AfxGetApp()) return nullptr;
  CPerson* person = CPerson::GetCurrent();
  if (!person) return nullptr;
  void* object = nullptr;
  if (person->GetDBObject(&object, kTemplateStore) != S_OK || !object) return nullptr;
  return static_cast<CTemplateStore*>(object)->m_pTemplateDB;
}

bool TemplateFileExists(const std::wstring& path) { return !path.empty() && CTools::FolderExists(path.c_str()); }

// ---- the description file -------------------------------------------------------

// Four comma-separated decimal numbers, each read as atoi reads; false when
// the attribute is missing or has fewer than four.
bool ReadFour(const TiXmlElement* element, const char* attribute, int out[4]) {
  const char* text = element->Attribute(attribute);
  if (!text) return false;
  const std::string value(text);
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    if (start > value.size()) return false;
    const size_t comma = value.find(',', start);
    out[i] = std::atoi(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start).c_str());
    start = comma == std::string::npos ? value.size() + 1 : comma + 1;
  }
  return true;
}

std::wstring WideAttribute(const TiXmlElement* element, const char* attribute) {
  const char* text = element->Attribute(attribute);
  return text ? Utf8ToWide(text) : std::wstring();
}

bool HasName(const TiXmlElement* element, const std::string& name) {
  const char* value = element->Attribute("name");
  return value && name == value;
}

// One entry of a "txt" group onto a text object; false, and the object
// untouched, for an entry without a usable position or colour.
bool ReadTextEntry(const TiXmlElement* entry, CTextObj* text) {
  int pos[4], argb[4];
  if (!ReadFour(entry, "pos", pos) || !ReadFour(entry, "fontcolor", argb)) return false;
  text->SetRect(RECT{pos[0], pos[1], pos[2], pos[3]});
  text->SetColor((static_cast<DWORD>(argb[0] & 0xFF) << 24) | (static_cast<DWORD>(argb[1] & 0xFF) << 16) |
                 (static_cast<DWORD>(argb[2] & 0xFF) << 8) | static_cast<DWORD>(argb[3] & 0xFF));
  const char* size = entry->Attribute("fontsize");
  text->FontSize = size ? std::atoi(size) : 0;
  text->FontType = WideAttribute(entry, "fontface");
  text->TextContent = WideAttribute(entry, "content");
  return true;
}

// The first root child whose name is the template's.
const TiXmlElement* FindTemplate(TiXmlDocument& document, const std::wstring& path,
                                 const std::wstring& templateName) {
  if (!LoadXmlFile(document, path)) return nullptr;
  const TiXmlElement* root = document.RootElement();
  if (!root) return nullptr;
  const std::string name = WideToAnsi(templateName);
  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
    if (HasName(child, name)) return child;
  return nullptr;
}

// The stored template of that serial number (the first one), or null.
TemplateRecord* QueryOne(ITemplateDBInfo* store, int serial) {
  std::vector<TemplateRecord*> found;
  if (serial == 0 || store->QueryTemplates(&found, 0, 0, serial) != 0 || found.empty()) return nullptr;
  for (size_t i = 1; i < found.size(); ++i) DeleteTemplateRecord(found[i]);
  return found.front();
}

}  // namespace

void CDiaryPageDoc::SetDownLoadResourceProc(DownLoadResourceProc proc) { g_downLoadResource = proc; }

// ---- stored templates -------------------------------------------------------------------

int CDiaryPageDoc::ApplyTemplate(int templateSerial) {
  ITemplateDBInfo* store = CurrentTemplateStore();
  CWnd* main = AfxGetMainWnd();
  // The main window's modules know the templates; without one nothing is built.
  if (!store || !main || !main->GetSafeHwnd()) return 0;
  Clear();

  TemplateRecord record;
  main->SendMessage(UWM_BROADCAST, static_cast<WPARAM>(templateSerial), reinterpret_cast<LPARAM>(&record));

  std::vector<CTextObj> texts;
  std::vector<CPhotoObj> photos;
  store->LoadTextObjects(&texts, record.SerialNumber);
  store->LoadPhotoObjects(&photos, record.SerialNumber);
  if (record.TempBkgPath.empty()) return 0;

  // The template's files; a photo without a picture or a frame misses nothing.
  bool missing = !TemplateFileExists(record.TempBkgPath);
  const bool backgroundMissing = missing;
  for (const CPhotoObj& photo : photos) {
    if (!photo.ImagePath.empty() && !TemplateFileExists(photo.ImagePath)) missing = true;
    if (!photo.Frame.empty() && !TemplateFileExists(photo.Frame)) missing = true;
  }
  if (missing && g_downLoadResource && CTools::GetInstance()) {
    if (!g_downLoadResource(RES_KIND_THEME, std::to_wstring(record.SerialNumber))) {
      // Only a file this download made is dropped.
      if (backgroundMissing && TemplateFileExists(record.TempBkgPath)) ::DeleteFileW(record.TempBkgPath.c_str());
    }
  }

  m_strBkPath = record.TempBkgPath;
  LoadBackgroundPicture(m_strBkPath);
  if (m_pBkImage->GetLastStatus() != Gdiplus::Ok) DeleteGuarded(m_pBkImage);
  m_indexRecord.ReservInt2 = record.ReservInt2;

  std::vector<CBaseObj*> objects;
  for (const CTextObj& row : texts) objects.push_back(pagerows::TextFromRow(row));
  for (const CPhotoObj& row : photos) {
    CPhotoObj* photo = pagerows::PhotoFromRow(row);
    if (record.ReservInt2 == 1) photo->ResvStr1 = L"1";
    objects.push_back(photo);
  }
  PlaceByLayer(std::move(objects));
  return 1;
}

// ---- the description file ----------------------------------------------------------------

int CDiaryPageDoc::ApplyTemplateXml(const std::wstring& xmlPath, const std::wstring& templateName) {
  if (xmlPath.empty() || templateName.empty()) return 0;
  Clear();
  TiXmlDocument document;
  const TiXmlElement* found = FindTemplate(document, xmlPath, templateName);
  if (!found) return 0;

  const std::wstring folder = CTools::GetThemeFolder(templateName);
  for (const TiXmlElement* group = found->FirstChildElement(); group; group = group->NextSiblingElement()) {
    if (HasName(group, "txt")) {
      for (const TiXmlElement* entry = group->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        auto* text = new CTextObj();
        if (ReadTextEntry(entry, text))
          m_objects.push_back(text);
        else
          delete text;
      }
    } else if (HasName(group, "img")) {
      for (const TiXmlElement* entry = group->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        int pos[4];
        if (!ReadFour(entry, "pos", pos)) continue;
        auto* photo = new CPhotoObj();
        photo->SetRect(RECT{pos[0], pos[1], pos[2], pos[3]});
        const std::wstring image = WideAttribute(entry, "img");
        if (!image.empty()) photo->SetImage(folder + image);
        photo->SetShape(WideAttribute(entry, "shape"));
        m_objects.push_back(photo);
      }
    } else if (HasName(group, "bkimg")) {
      const TiXmlElement* entry = group->FirstChildElement();
      if (!entry || !entry->Attribute("img")) continue;
      m_strBkPath = folder + WideAttribute(entry, "img");
      LoadBackgroundPicture(m_strBkPath);
    }
  }
  return 1;
}

void CDiaryPageDoc::ApplyDefaultTextStyle(CTextObj* text) {
  if (!text) return;
  TiXmlDocument document;
  const TiXmlElement* found =
      FindTemplate(document, CTools::GetThemeFolder(std::wstring()) + L"template_config.xml", L"default");
  if (!found) return;
  for (const TiXmlElement* group = found->FirstChildElement(); group; group = group->NextSiblingElement()) {
    if (!HasName(group, "txt")) continue;
    const TiXmlElement* entry = group->FirstChildElement();
    if (!entry) return;
    CTextObj read;
    if (ReadTextEntry(entry, &read)) {
      text->SetRect(read.GetRect());
      text->SetColor(read.GetColor());
      text->FontSize = read.FontSize;
      text->FontType = read.FontType;
      text->TextContent = read.TextContent;
    }
    return;
  }
}

// ---- pages stored as templates ----------------------------------------------------------

int CDiaryPageDoc::SaveAsTemplate(const std::wstring& name, const std::wstring& summary, int youngestYears,
                                  int oldestYears) {
  ITemplateDBInfo* store = CurrentTemplateStore();
  if (!store) return 0;

  // The template of the theme count is this page's when it carries the same
  // name (the page saved again); a number another template holds is not
  // taken over: the next free one is.
  int serial = 0;
  CGetDiaryEditRes().GetItemCount(RES_KIND_THEME, &serial);
  if (serial < 1) serial = 1;
  TemplateRecord* existing = QueryOne(store, serial);
  while (existing && existing->TemplateName != name) {
    DeleteTemplateRecord(existing);
    existing = QueryOne(store, ++serial);
  }

  std::vector<CTextObj> texts;
  std::vector<CPhotoObj> photos;
  for (size_t i = 0; i < m_objects.size(); ++i) {
    CBaseObj* object = m_objects[i];
    if (object->GetKind() == OBJ_KIND_TEXT) {
      CTextObj row;
      row.CopyFrom(*static_cast<CTextObj*>(object));
      row.SerialNumber = serial;
      row.Layer = static_cast<int>(i);
      texts.push_back(row);
    } else if (object->GetKind() == OBJ_KIND_PHOTO) {
      photos.emplace_back();
      CPhotoObj& row = photos.back();
      static_cast<CPhotoObj*>(object)->CopyForStore(row);
      row.DetachPicture();  // the store copies the picture's file
      row.SerialNumber = serial;
      row.Layer = static_cast<int>(i);
    }
  }

  bool stored;
  const bool added = existing == nullptr;
  TemplateRecord record;
  if (added) {
    record.TemplateName = name;
    record.SerialNumber = serial;
    // The store compares ages in days.
    record.PreTime = youngestYears * 365;
    record.EndTime = oldestYears * 365 + 364;
    record.TemplateType = m_indexRecord.DiaryType;
    record.TempHintContent = summary;
    record.TempBkgPath = m_strBkPath;
    stored = store->AddTemplate(record) == 0;
  } else {
    record = *existing;
    record.TempBkgPath = m_strBkPath;
    stored = store->UpdateTemplateBackground(record) == 1;
  }
  DeleteTemplateRecord(existing);

  if (stored) stored = store->SaveTextObjects(texts, serial) == 0;
  // The store refuses an empty photo list; a page without photos has none
  // to write.
  if (stored && !photos.empty()) stored = store->SavePhotoObjects(photos, serial) == 0;
  if (!stored && added) {
    // A template that could not be stored whole leaves nothing behind.
    record.SerialNumber = serial;
    store->DeleteTemplate(record);
  }
  return stored ? 1 : 0;
}
