// CDiaryPageDoc: one diary page in memory while it is shown, edited, drawn
// to a picture or saved: its index record, the ordered list of its text and
// photo objects, its background picture, the template container's fill and
// mask pictures, the selection and a copy buffer of its own. It has no
// window; the canvas, the edit commands, the diary list and the thumbnail
// renderers make it, fill it and draw it.
//
// The page is 800 × 600; every coordinate here is a page pixel. The document
// owns the objects of its list and the pictures; the selected and the
// highlighted object are members of the list or null.
//
// Loading and saving go through the current person's diary store
// (PageDoc.cpp holds the list and drawing, PagePersistence.cpp the store
// operations, PageTemplates.cpp the templates).
#pragma once

#include <string>
#include <vector>

#include "gdiplus/GdiPlus.h"
#include "objects/BaseObj.h"
#include "store/DiaryIndexRecord.h"

class CDC;
class CTextObj;
class CPhotoObj;

// Tool buttons the page asks the main window to refresh.
enum PageToolButton {
  ID_TOOL_SELECTION = 10314,  // the tools that depend on a selection
  ID_TOOL_UNDO = 10728,
  ID_TOOL_REDO = 10729,
};

// Resource strings the page shows.
enum PageResString {
  IDS_PICTURE_LOAD_FAILED = 453,  // a picture that cannot be opened
  IDS_DOWNLOAD_TITLE = 727,       // the resource download's progress title
};

class CDiaryPageDoc {
 public:
  // The page is this many page pixels.
  static constexpr int kPageWidth = 800;
  static constexpr int kPageHeight = 600;

  // An empty page whose index record carries the serial number (0 for a page
  // made from the XML default template).
  explicit CDiaryPageDoc(int serial);
  virtual ~CDiaryPageDoc();
  CDiaryPageDoc(const CDiaryPageDoc&) = delete;
  CDiaryPageDoc& operator=(const CDiaryPageDoc&) = delete;

  // ---- object list ------------------------------------------------------------
  // Null outside the list.
  CBaseObj* GetObjectAt(int index) const;
  // −1 for null or an object not in the list.
  int IndexOf(const CBaseObj* object) const;
  int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
  const std::vector<CBaseObj*>& GetObjects() const { return m_objects; }
  // A new object appended to the list (1 text: the default text style, the
  // rect not used; 2 photo: the rect), cascaded away from the objects there;
  // null for another kind.
  CBaseObj* CreateObject(int kind, const RECT& rect, CDC* pDC);
  // A new text object (size 26, selected flag set) appended to the list; the
  // document's selection is not changed.
  CTextObj* AddTextObject(const RECT& rect, const std::wstring& fontFace, const std::wstring& text,
                          DWORD argb);
  // Appends an object the caller hands over (the commands put objects back
  // with it). Nothing for null.
  void AppendObject(CBaseObj* object);
  // Puts an object the caller hands over at a position of the list (appended
  // when the position lies outside it). Nothing for null.
  void InsertObjectAt(CBaseObj* object, int index);
  // Moves a listed object to a position (clamped into the list); the new
  // position, or −1 when it is not in the list.
  int MoveObjectTo(CBaseObj* object, int index);
  // Takes the object out of the list without deleting it; 1, or 0 for null
  // or an object not in the list. The selection and the highlight drop it.
  int RemoveObject(CBaseObj* object);
  // Deletes every object; a selection posts the selection tools' refresh.
  void Clear();
  // Selects the object (or nothing); a change posts the selection tools'
  // refresh and moves the selected flag.
  void SetSelected(CBaseObj* object);
  CBaseObj* GetSelected() const { return m_pSelected; }
  // The object the canvas marks while something is dragged over it.
  void SetHighlighted(CBaseObj* object) { m_pHighlighted = object; }
  CBaseObj* GetHighlighted() const { return m_pHighlighted; }
  // Offsets rect by (dx, dy) until its left edge differs by dx or more from
  // every object's left edge and its top edge by dy or more from every top.
  void CascadeRect(int dx, int dy, RECT& rect) const;

  // ---- layer order ------------------------------------------------------------
  void BringForward(CBaseObj* object);
  void SendBackward(CBaseObj* object);
  // The object's new position (−1 when it is not in the list).
  int BringToFront(CBaseObj* object);
  void SendToBack(CBaseObj* object);
  // 1 after exchanging positions i and j; 0 when either is outside the list.
  int SwapObjects(int i, int j);

  // ---- copy buffer ------------------------------------------------------------
  // 0 for null; else keeps a clone of the object and returns 1.
  int CopyObject(const CBaseObj* object);
  // A clone of the buffer placed from (0, 0) and appended; null when empty.
  CBaseObj* PasteObject();
  // A clone of the object placed from (0, 0) and appended; null for null.
  CBaseObj* DuplicateObject(const CBaseObj* object);
  const CBaseObj* GetClipboardObject() const { return m_pClipboard; }

  // ---- background and container pictures ------------------------------------
  // 1 when the file opens as a picture (it replaces the background); else
  // string 453 is shown, 0, and the background stays.
  int SetBackground(const std::wstring& path);
  const std::wstring& GetBackgroundPath() const { return m_strBkPath; }
  Gdiplus::Bitmap* GetBackground() const { return m_pBkImage; }
  // The skin folder's mask and fill pictures of the template container.
  void LoadContainerImages(const std::wstring& maskName, const std::wstring& fillName);

  // ---- drawing ----------------------------------------------------------------
  // Draws the page into rect of the DC (photos, then the other objects; in
  // template mode the marked photos first, under the background), then the
  // selection outline and the highlight. 0 for a null DC or rect, else 1.
  int Draw(CDC* pDC, const RECT* rect, int selectionOnly);
  // A new 800 × 600 picture of the page without the selection outline; the
  // caller deletes it.
  Gdiplus::Bitmap* MakeThumbnail();
  // Makes sure the photo objects' shared scratch surface exists for the DC.
  void PreparePhotoObjects(CDC* pDC);

  // ---- persistence (PagePersistence.cpp) ---------------------------------------
  // Fills the page from the stored rows of its serial number. 1, or 0
  // without a current person or when nothing of the page is stored.
  int LoadFromDB();
  // Writes the whole page in one transaction, its change-list entry first;
  // 1 when every write (change list, index row, texts, photos, background,
  // thumbnail) succeeded, else 0 with the modified flag left set. When the
  // sync replaced the stored page with another installation's version since
  // this page was loaded or saved, that version is first kept as a page of
  // its own (TakeKeptCopy), so the save puts nothing over it unseen.
  int Save();
  // The page a save kept beside this one (its serial number), once; 0 for none.
  int TakeKeptCopy();
  // True when the sync has replaced the stored page with another
  // installation's version since this page was loaded or saved.
  bool IsReplacedInStore() const;
  // The number this page went to when the sync moved it since it was loaded
  // or saved (another installation's page came under its number), else 0.
  int MovedInStore() const;
  // Takes the record (its header alone when headerOnly) and, when write is
  // set, stamps its time and writes the index row.
  void UpdateIndexRecord(const DiaryIndexRecord& record, BOOL write, BOOL headerOnly);

  // ---- templates (PageTemplates.cpp) -------------------------------------------
  // Builds the page from a stored template. 1, or 0 without an application,
  // person or main window, or when the template has no background.
  int ApplyTemplate(int templateSerial);
  // Builds the page from a template of the description file. 1, or 0 for an
  // empty argument, a file that does not load or an unknown template (the
  // page has been cleared then).
  int ApplyTemplateXml(const std::wstring& xmlPath, const std::wstring& templateName);
  // The first text entry of the "default" template onto the text object.
  void ApplyDefaultTextStyle(CTextObj* text);
  // Stores the page as a template; ages in years as the dialog collects them.
  // 1, or 0 without an application or person, or when the store failed.
  int SaveAsTemplate(const std::wstring& name, const std::wstring& summary, int youngestYears,
                     int oldestYears);

  // The resource download a stored template runs for its missing files:
  // (resource kind, text) → 1 when it finished. The online services set it;
  // without one, missing files stay missing and the page is built from what
  // is on disk.
  typedef BOOL (*DownLoadResourceProc)(int kind, const std::wstring& text);
  static void SetDownLoadResourceProc(DownLoadResourceProc proc);

  // ---- state ------------------------------------------------------------------
  DiaryIndexRecord& GetIndexRecord() { return m_indexRecord; }
  const DiaryIndexRecord& GetIndexRecord() const { return m_indexRecord; }
  int GetSerialNumber() const { return m_indexRecord.SerialNumber; }
  int IsModified() const { return m_bModified; }
  void SetModified(int modified) { m_bModified = modified; }

 protected:
  // Places the objects (texts first, then photos, as read) into the list,
  // which holds objects in layer order: each as if inserted before the first
  // one with a greater layer (after those of equal layer), else appended.
  // One stable sort, so a page of many objects loads in O(n log n).
  void PlaceByLayer(std::vector<CBaseObj*> objects);
  // Replaces the background picture with the file's, kept whatever its load
  // status (such a picture draws nothing).
  void LoadBackgroundPicture(const std::wstring& path);
  void DrawBackground(CDC* pDC, const RECT& rect);
  // Posts the refresh of a tool button to the main window, when there is one.
  static void PostToolButton(int id);

  DiaryIndexRecord m_indexRecord;
  std::vector<CBaseObj*> m_objects;
  Gdiplus::Bitmap* m_pBkImage = nullptr;
  std::wstring m_strBkPath;
  Gdiplus::Bitmap* m_pMaskImage = nullptr;
  Gdiplus::Bitmap* m_pFillImage = nullptr;
  CBaseObj* m_pSelected = nullptr;
  CBaseObj* m_pHighlighted = nullptr;
  int m_bModified = 0;
  CBaseObj* m_pClipboard = nullptr;
  // The stored page this one came from: its serial number and how often the
  // sync had replaced it then (CDiaryStore::ReplacedCount).
  int m_nBaseSerial = 0;
  int m_nBaseReplaced = 0;
  int m_nKeptCopy = 0;
};

// Deletes an owned object inside a guard, so one failing destructor does not
// stop a clean-up; the pointer is cleared.
template <class T>
void DeleteGuarded(T*& object) {
  T* doomed = object;
  object = nullptr;
  try {
    delete doomed;
  } catch (...) {
  }
}
