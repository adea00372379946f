/*
 * Turns the sections of XML layout files into heap records for controls, windows, pictures and
 * guide steps, and fills rectangles, image names, colours and fonts from single sections.
 * LoadLayoutSections walks the elements directly under the document root and sorts them by their
 * type, while LoadButtonLayouts and LoadPhotoLayouts ask a profile for numbered sections until a
 * number is missing. Both routes share KindOf to classify a section and PictureValues to build a
 * picture record. The list loaders append to the caller's lists without clearing them, and they
 * keep no pointer to the records they add.
 */
#include "foundation/LayoutDescriptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "foundation/AppConfig.h"
#include "foundation/Tools.h"

namespace {

// Passed to GetString as the fallback, so getting it back means the value is absent or empty. A
// file that spells out this very word reads the same as one without the value.
const char kDefault[] = "default";

// Prefixes are plain words of the layout files; narrow text here is UTF-8,
// the encoding of those files, so any prefix compares byte for byte.
std::string NarrowPrefix(const std::wstring& prefix) { return platform::ToUtf8(prefix); }

// The first n bytes of name equal the prefix, ASCII letters compared without
// regard to case.
bool HasPrefixIgnoringCase(const char* name, const std::string& prefix) {
  // An empty prefix matches every name. A name shorter than the prefix fails at its terminator,
  // which also keeps the loop from reading past its end.
  for (size_t i = 0; i < prefix.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(name[i]);
    unsigned char b = static_cast<unsigned char>(prefix[i]);
    if (a == 0) return false;
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// Without a config the folder is empty, and picture paths are then just the Url text of the layout
// file.
std::wstring SkinFolder(CAppConfig* config) {
  std::wstring folder;
  if (config) config->GetSkinFolder(folder);
  return folder;
}

// ARGB with alpha in the top byte; each part is one byte.
DWORD MakeArgb(int a, int r, int g, int b) {
  // Alpha 255, red 16, green 32 and blue 48 give 0xFF102030. The masks keep a part from spilling
  // into its neighbour, so 256 counts as 0.
  return (static_cast<DWORD>(a & 0xFF) << 24) | (static_cast<DWORD>(r & 0xFF) << 16) |
         (static_cast<DWORD>(g & 0xFF) << 8) | static_cast<DWORD>(b & 0xFF);
}

// RECT holds edges, not sizes: left 10, top 20, width 100, height 50 becomes {10, 20, 110, 70}.
RECT MakeRect(int left, int top, int width, int height) {
  RECT rc = {left, top, left + width, top + height};
  return rc;
}

// Decides which record a section becomes; None means that the section yields no record.
enum class SectionKind { None, Control, Window, Picture };

// The whole type name must match, case included, unlike the section prefix, which ignores the case
// of ASCII letters.
SectionKind KindOf(const std::string& type) {
  static const char* const kControls[] = {"Btn",    "Edit",   "Combox",  "Static",
                                          "CkBtn",  "Slider", "ListCtrl"};
  for (const char* control : kControls)
    if (type == control) return SectionKind::Control;
  if (type == "Wnd") return SectionKind::Window;
  if (type == "Photo" || type == "Photo_bk") return SectionKind::Picture;
  return SectionKind::None;  // "Text" and anything unknown
}

// The keys must stay spelled as the layout files spell them, "Heigh" included. An unknown key is
// ignored, a number that cannot be read becomes 0, and a field whose key never appears is not
// touched here.
void SetCtrlField(LayoutCtrlItem& item, const std::string& key, const char* value) {
  if (key == "BtnName") item.BtnName = Utf8ToWide(value);
  else if (key == "Left") item.Left = std::atoi(value);
  else if (key == "Top") item.Top = std::atoi(value);
  else if (key == "Width") item.Width = std::atoi(value);
  else if (key == "Heigh") item.Heigh = std::atoi(value);
  else if (key == "Type") item.Type = Utf8ToWide(value);
  else if (key == "Normal") item.Normal = Utf8ToWide(value);
  else if (key == "Focus") item.Focus = Utf8ToWide(value);
  else if (key == "Click") item.Click = Utf8ToWide(value);
  else if (key == "Disable") item.Disable = Utf8ToWide(value);
  else if (key == "InitState") item.InitState = Utf8ToWide(value);
  else if (key == "WndID") item.WndID = std::atoi(value);
}

// Every field set here is an int, so one table of member pointers serves them all, and a further
// int key needs only a new row.
void SetWndField(LayoutWndItem& item, const std::string& key, const char* value) {
  struct Field {
    const char* key;
    int LayoutWndItem::*member;
  };
  static const Field kFields[] = {
      {"Left", &LayoutWndItem::Left},
      {"Top", &LayoutWndItem::Top},
      {"Width", &LayoutWndItem::Width},
      {"Heigh", &LayoutWndItem::Heigh},
      {"ChangeType", &LayoutWndItem::ChangeType},
      {"WndRowFixed", &LayoutWndItem::WndRowFixed},
      {"WndColFixed", &LayoutWndItem::WndColFixed},
      {"LeftRowFixed", &LayoutWndItem::LeftRowFixed},
      {"TopColFixed", &LayoutWndItem::TopColFixed},
      {"WndID", &LayoutWndItem::WndID},
  };
  for (const Field& field : kFields) {
    if (key == field.key) {
      item.*field.member = std::atoi(value);
      return;
    }
  }
}

// The raw values of a picture section, turned into its record at the end.
struct PictureValues {
  std::string url;
  int a = 0, r = 0, g = 0, b = 0;
  int left = 0, top = 0, width = 0, height = 0;

  void Set(const std::string& key, const char* value) {
    if (key == "Url") url = value;
    else if (key == "ColorA") a = std::atoi(value);
    else if (key == "ColorR") r = std::atoi(value);
    else if (key == "ColorG") g = std::atoi(value);
    else if (key == "ColorB") b = std::atoi(value);
    else if (key == "Left") left = std::atoi(value);
    else if (key == "Top") top = std::atoi(value);
    else if (key == "Width") width = std::atoi(value);
    else if (key == "Heigh") height = std::atoi(value);
  }

  // The skin folder and Url are joined without adding a separator, which works because
  // GetSkinFolder ends its result with a slash. The new record passes to the caller.
  LayoutPhotoItem* MakeItem(const std::wstring& skinFolder) const {
    LayoutPhotoItem* item = new LayoutPhotoItem;
    item->Url = skinFolder + Utf8ToWide(url);
    item->pImage = nullptr;
    item->Color = MakeArgb(a, r, g, b);
    item->rc = MakeRect(left, top, width, height);
    item->bVisible = TRUE;
    return item;
  }
};

// Calls set(key, value) for every Item child of the section, in order, so a
// key given twice keeps its last value.
template <typename Setter>
void ForEachItem(const TiXmlElement* section, Setter set) {
  for (const TiXmlElement* item = section->FirstChildElement("Item"); item;
       item = item->NextSiblingElement("Item")) {
    const char* key = item->Attribute("Key");
    // An Item without a Key is skipped, but one without a Value still reaches the setter as empty
    // text, which the number fields read as 0.
    if (!key) continue;
    const char* value = item->Attribute("Value");
    set(std::string(key), value ? value : "");
  }
}

// Prefix "Main" with word "ObjBtn" and number 3 gives "MainObjBtn3".
std::string NumberedSection(const std::string& prefix, const char* word, int n) {
  return prefix + word + std::to_string(n);
}

// The ids n in [start, end] of every Config named "guide_<n>" (n in plain
// decimal, as the guide reader spells it), wherever it lies in the document.
void CollectGuideIds(const TiXmlElement* element, int start, int end, std::set<int>& ids) {
  // Siblings are handled by the loop and children by recursion, so the call depth follows the
  // nesting of the document, not its length. A null element, such as the root of an empty
  // document, ends at once.
  for (; element; element = element->NextSiblingElement()) {
    const char* name = element->Attribute("Section");
    if (element->ValueStr() == "Config" && name && std::strncmp(name, "guide_", 6) == 0) {
      char* rest = nullptr;
      const long id = std::strtol(name + 6, &rest, 10);
      // Spelling the number back must give the same name, because the steps are later looked up
      // under that spelling. This turns away "guide_007", "guide_+7" and a bare "guide_", all of
      // which strtol accepts without leaving a rest. The range test comes before the cast, so the
      // id fits an int.
      if (!*rest && id >= start && id <= end && std::string(name) == "guide_" + std::to_string(id))
        ids.insert(static_cast<int>(id));
    }
    CollectGuideIds(element->FirstChildElement(), start, end, ids);
  }
}

}  // namespace

// Records are appended in document order, each to the list of its kind. The prefix selects the
// sections, so several windows can share one file.
void LoadLayoutSections(TiXmlDocument* document, LayoutCtrlList& controls, CAppConfig* config,
                        std::wstring prefix, LayoutPhotoList& pictures, LayoutWndList& windows) {
  if (!document) return;
  const TiXmlElement* root = document->RootElement();
  if (!root) return;
  const std::string narrowPrefix = NarrowPrefix(prefix);
  const std::wstring skinFolder = SkinFolder(config);

  for (const TiXmlNode* node = root->FirstChild(); node; node = node->NextSibling()) {
    const TiXmlElement* section = node->ToElement();
    if (!section) continue;
    const char* name = section->Attribute("Section");
    if (!name || !HasPrefixIgnoringCase(name, narrowPrefix)) continue;

    // A matching section must open with an element; one that does not (no
    // items, or a comment first) ends the walk.
    const TiXmlNode* first = section->FirstChild();
    const TiXmlElement* firstItem = first ? first->ToElement() : nullptr;
    if (!firstItem) break;

    const char* firstKey = firstItem->Attribute("Key");
    // Type has to be the first Item of the section. A section that begins with Left and gives Type
    // second is passed over, but unlike the break above this does not end the walk.
    if (firstItem->ValueStr() != "Item" || !firstKey || std::strcmp(firstKey, "Type") != 0)
      continue;
    const char* type = firstItem->Attribute("Value");

    // A Type without a Value counts as empty text and so falls under None.
    switch (KindOf(type ? type : "")) {
      case SectionKind::Control: {
        LayoutCtrlItem* item = new LayoutCtrlItem;
        ForEachItem(section, [item](const std::string& key, const char* value) {
          SetCtrlField(*item, key, value);
        });
        controls.push_back(item);
        break;
      }
      case SectionKind::Window: {
        LayoutWndItem* item = new LayoutWndItem;
        ForEachItem(section, [item](const std::string& key, const char* value) {
          SetWndField(*item, key, value);
        });
        windows.push_back(item);
        break;
      }
      case SectionKind::Picture: {
        // Colour parts and sizes arrive as separate Items in whatever order the file has, so they
        // are gathered first and combined once the section has been read.
        PictureValues values;
        ForEachItem(section, [&values](const std::string& key, const char* value) {
          values.Set(key, value);
        });
        pictures.push_back(values.MakeItem(skinFolder));
        break;
      }
      case SectionKind::None:
        break;
    }
  }
}

// Returns -1 only for a null profile; finding no section at all still gives 0.
int LoadButtonLayouts(CXMLProfile* profile, LayoutCtrlList& list, std::wstring prefix) {
  if (!profile) return -1;
  const std::string narrowPrefix = NarrowPrefix(prefix);
  for (int n = 0;; ++n) {
    const std::string section = NumberedSection(narrowPrefix, "ObjBtn", n);
    const std::string type = profile->GetString(section, "Type", kDefault);
    // The first number without a Type ends the search, so the numbering must start at 0 and have
    // no gap: with sections 0, 1 and 3 present, number 3 is never read.
    if (type == kDefault) break;
    // A section of another kind is stepped over without ending the numbering. "ListCtrl" is a
    // control to KindOf, yet it gets a record only from LoadLayoutSections.
    if (KindOf(type) != SectionKind::Control || type == "ListCtrl") continue;

    auto text = [&](const char* key, const char* fallback) {
      return Utf8ToWide(profile->GetString(section, key, fallback));
    };
    LayoutCtrlItem* item = new LayoutCtrlItem;
    item->BtnName = text("BtnName", "");
    item->Top = profile->GetInt(section, "Top", 0);
    item->Left = profile->GetInt(section, "Left", 0);
    item->Heigh = profile->GetInt(section, "Heigh", 0);
    item->Width = profile->GetInt(section, "Width", 0);
    item->WndID = profile->GetInt(section, "WndID", 0);
    item->Type = Utf8ToWide(type);
    // A missing picture or state is stored as the word "default" here, whereas LoadLayoutSections
    // leaves such a field untouched.
    item->Normal = text("Normal", kDefault);
    item->Focus = text("Focus", kDefault);
    item->Click = text("Click", kDefault);
    item->Disable = text("Disable", kDefault);
    item->InitState = text("InitState", kDefault);
    list.push_back(item);
  }
  return 0;
}

int LoadPhotoLayouts(CXMLProfile* profile, LayoutPhotoList& list, std::wstring prefix,
                     CAppConfig* config) {
  if (!profile) return -1;
  const std::string narrowPrefix = NarrowPrefix(prefix);
  const std::wstring skinFolder = SkinFolder(config);
  for (int n = 0;; ++n) {
    const std::string section = NumberedSection(narrowPrefix, "ObjPhoto", n);
    const std::string type = profile->GetString(section, "Type", kDefault);
    // Same numbering rule as for the buttons: a gap hides all later pictures, while a section of
    // another kind is only skipped.
    if (type == kDefault) break;
    if (KindOf(type) != SectionKind::Picture) continue;

    PictureValues values;
    values.a = profile->GetInt(section, "ColorA", 0);
    values.r = profile->GetInt(section, "ColorR", 0);
    values.g = profile->GetInt(section, "ColorG", 0);
    values.b = profile->GetInt(section, "ColorB", 0);
    values.top = profile->GetInt(section, "Top", 0);
    values.left = profile->GetInt(section, "Left", 0);
    values.height = profile->GetInt(section, "Heigh", 0);
    values.width = profile->GetInt(section, "Width", 0);
    values.url = profile->GetString(section, "Url", kDefault);
    list.push_back(values.MakeItem(skinFolder));
  }
  return 0;
}

// Each edge has its own section, with the number under an Item whose Key is the word "Key". *out
// is filled even when the result is -1, so the caller must look at the return value.
int ReadUIConfigRect(RECT* out) {
  // The profile comes from the process-wide cache and must not be deleted here. Changes made to
  // the file after its first load are not seen.
  CXMLProfile* profile = GetProfile(GetProfileMap(), L"uiconfig.xml");
  RECT rc;
  rc.top = profile->GetInt("position_top", "Key", 0);
  rc.left = profile->GetInt("position_left", "Key", 0);
  rc.bottom = profile->GetInt("position_bottom", "Key", 0);
  rc.right = profile->GetInt("position_right", "Key", 0);
  if (out) *out = rc;
  // An edge of 0 counts as not set, so a rectangle at left 0 and top 40 gives -1.
  return (rc.top && rc.left && rc.bottom && rc.right) ? 0 : -1;
}

// The result is the size of the whole list, including entries it held before the call: 2 old steps
// and 3 new ones return 5.
int LoadGuideSteps(CXMLProfile* guide, GuideStepList& list, int page) {
  if (!guide) return static_cast<int>(list.size());
  const std::string pageSection = "guidePageID_" + std::to_string(page);
  const int start = guide->GetInt(pageSection, "guideStartID", 0);
  // The defaults 0 and -1 form an empty range, so a page that is not described adds no steps.
  const int end = guide->GetInt(pageSection, "guideEndID", -1);
  if (start > end) return static_cast<int>(list.size());

  // Only ids that have a "guide_<id>" section can give a step (a missing one
  // has no ImagePath), so the range is walked over those: a page that claims
  // a huge range costs no more than the file holds.
  std::set<int> ids;
  CollectGuideIds(guide->GetDocument()->RootElement(), start, end, ids);

  // The set gives the ids in ascending order and once each, whatever their order in the file:
  // sections 5, 3 and 3 give step 3, then step 5.
  for (int id : ids) {
    const std::string section = "guide_" + std::to_string(id);
    const std::string image = guide->GetString(section, "ImagePath", kDefault);
    if (image == kDefault) continue;
    GuideStepInfo* step = new GuideStepInfo;
    step->nWndPosX = guide->GetInt(section, "WndPosition_x", 0);
    step->nWndPosY = guide->GetInt(section, "WndPosition_y", 0);
    // The last two keys are a width and a height, which MakeRect turns into the right and bottom
    // edges.
    step->rcHighLight = MakeRect(guide->GetInt(section, "HightLight_l", 0),
                                 guide->GetInt(section, "HightLight_t", 0),
                                 guide->GetInt(section, "HightLight_w", 0),
                                 guide->GetInt(section, "HightLight_h", 0));
    step->nGuideBtnID = guide->GetInt(section, "GuideBtnID", 21);
    step->strImagePath = CString(Utf8ToWide(image).c_str());
    list.push_back(step);
  }
  return static_cast<int>(list.size());
}

// ---- single-section readers of the utility singleton ------------------------

int CTools::ReadLayoutRect(CXMLProfile* profile, const std::string& section, RECT* out) {
  // Right and Bottom are read as edges, not as sizes, so they are stored unchanged. A missing
  // section gives an all-zero rectangle and still returns 1; only a null argument returns 0.
  if (!profile || !out) return 0;
  out->left = profile->GetInt(section, "Left", 0);
  out->top = profile->GetInt(section, "Top", 0);
  out->right = profile->GetInt(section, "Right", 0);
  out->bottom = profile->GetInt(section, "Bottom", 0);
  return 1;
}

void CTools::ReadButtonImages(CXMLProfile* profile, const std::string& section,
                              std::wstring& normal, std::wstring& pressed, std::wstring& hover,
                              std::wstring& disabled) {
  if (!profile) return;
  // The names are appended, so a caller can put a folder into each string beforehand. For a
  // missing image the string keeps just what it held.
  normal += AnsiToWide(profile->GetString(section, "Up", ""));
  pressed += AnsiToWide(profile->GetString(section, "Down", ""));
  hover += AnsiToWide(profile->GetString(section, "Focus", ""));
  disabled += AnsiToWide(profile->GetString(section, "Disable", ""));
}

// Differs from ReadButtonImages in the keys, Normal and Click instead of Up and Down, and in the
// parameter order: here hover comes before the pressed picture.
void CTools::ReadStateImages(CXMLProfile* profile, const std::string& section,
                             std::wstring& normal, std::wstring& hover, std::wstring& click,
                             std::wstring& disabled) {
  if (!profile) return;
  normal += AnsiToWide(profile->GetString(section, "Normal", ""));
  hover += AnsiToWide(profile->GetString(section, "Focus", ""));
  click += AnsiToWide(profile->GetString(section, "Click", ""));
  disabled += AnsiToWide(profile->GetString(section, "Disable", ""));
}

COLORREF CTools::ReadLayoutColor(CXMLProfile* profile, const std::string& section) {
  if (!profile) return RGB(0, 0, 0);
  // COLORREF keeps red in the lowest byte, the reverse of MakeArgb: pure red is 0x000000FF here.
  // The two colour forms cannot be exchanged.
  return RGB(profile->GetInt(section, "ColorR", 0), profile->GetInt(section, "ColorG", 0),
             profile->GetInt(section, "ColorB", 0));
}

void CTools::ReadLayoutFont(CXMLProfile* profile, const std::string& section, LOGFONTW* font) {
  if (!profile || !font) return;
  // Only height, weight, width and face name are set. The other members keep the caller's values,
  // so the structure should be initialised before the call.
  font->lfHeight = profile->GetInt(section, "Height", 0);
  font->lfWeight = profile->GetInt(section, "Weight", 0);
  font->lfWidth = profile->GetInt(section, "Width", 0);
  // The face field holds 31 characters and the terminator.
  const std::wstring face = Utf8ToWide(profile->GetString(section, "FaceName", ""));
  // A name of 40 characters is cut to its first 31. copy adds no terminator, so it is written
  // separately.
  const size_t length = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  face.copy(font->lfFaceName, length);
  font->lfFaceName[length] = L'\0';
}

void CTools::ReadBkImagePath(CXMLProfile* profile, const std::string& section,
                             std::wstring& path) {
  if (!profile) return;
  // Appended like the button images, so a folder already in path stays in front of the name.
  path += AnsiToWide(profile->GetString(section, "BkImage", ""));
}
