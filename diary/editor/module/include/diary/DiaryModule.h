// CDiaryModule: the diary's module (id and control id 10380). A skinned child
// window of the host page that is also a module interface. It owns the diary's
// two pages (the manage page, code 2, kept for the module's life; the edit
// page, code 4, made anew each time it is shown), switches between them and
// keeps the page history, holds the diary the edit page opens next, answers
// the messages the main frame routes to the modules, offers the person's
// diaries to the story and renders a diary page as a story picture, and
// chooses a page template for a new diary by the child's age on its date.
#pragma once

#include <ctime>
#include <vector>

#include "host/PagedModule.h"

struct TemplateRecord;
struct DiaryIndexRecord;
struct PersonRecord;
namespace Gdiplus {
class Image;
}

// The diary's page codes.
#define DIARY_PAGE_MANAGE 2
#define DIARY_PAGE_EDIT 4

class CDiaryModule : public CPagedModule {
  DECLARE_DYNAMIC(CDiaryModule)

 public:
  // Module information 10380 "Edit and display diary." / "Diary"; no page.
  CDiaryModule();
  // Frees the templates still held; pages and templates normally go in
  // Uninitialize.
  ~CDiaryModule() override;

  // ---- the window side ----
  // Shows the page of that code (made on first request) in rc; a code other
  // than the edit page's shows the manage page; 1.
  int ShowPage(int code, RECT* rc) override;

  // ---- the module interface ----
  // Frees the templates, then the pages.
  void Uninitialize() override;
  // Saves a diary left open on the edit page first.
  HRESULT Deactivate() override;
  // Appends the diaries of the range as story entries (see the .cpp).
  HRESULT GetPreviewItems(CPreviewDataList* list, const FILETIME* from, const FILETIME* to,
                          int mode) override;
  // (entry, CDC* dc, width, height): fills the entry's page picture and its
  // 134 x 100 thumbnail when it has none, under the process-wide lock. Safe
  // from any thread.
  HRESULT LoadPreviewThumbnail(CPreviewData* entry, WPARAM dc, LPARAM width, LPARAM height) override;
  BOOL WantsPreviewEndNotice() override;
  HRESULT GetPlayItems(CPreviewDataList* list, LPARAM param, LPARAM reserved) override;

  // ---- template choice ----
  // The child's age in days on the day of `day` (a time value) for a birthday
  // stored as a local FILETIME, both taken back to 00:00 of their day; a
  // negative age becomes 42. *type: 1 boy / 2 girl on the day of birth, 21 on
  // the one-month day, else 0.
  static int AgeAndTemplateType(const FILETIME& birthday, const std::wstring& sex, time_t day,
                                int* type);
  // Chooses a template for the diary to open: fills the cache and picks one
  // at random. The chosen template's serial number, 0 when none.
  int ChooseTemplate();
  // Copies the template of that serial number into *out (all but the
  // thumbnail bytes); FALSE when none is found (then *out is untouched).
  BOOL FillTemplateRequest(int serial, TemplateRecord* out);
  // Posts the saved-diary notice on to the manage page.
  void RelayDiarySaved(WPARAM serial);

  // ---- story entries and pictures ----
  // The entries of one diary (a text card while playing, then its page).
  void AddDiaryEntries(CPreviewDataList* list, const DiaryIndexRecord& record);
  // The diary page of that serial number as a width x height picture: its
  // stored thumbnail file, else the page drawn, else the demonstration
  // picture. Owned by the caller; null when nothing could be made.
  static Gdiplus::Image* RenderStoryPage(int serial, CDC* dc, int width, int height);

  // ---- members, in order ----
  std::vector<TemplateRecord*> m_arrTemplates;  // owned: the last template choice's finds
  // m_arrPages (shared part) keeps every manage page made, in order.
  int m_nDiaryToOpen = 0;     // serial number, or a new diary's time value
  int m_nNewDiary = 0;        // 1 when the diary to open is new
  int m_nTemplateSerial = 0;  // the template chosen for a new diary, 0 none

 protected:
  // The template request, the diary state, the page picture's save and
  // share, the host's word after a sync for a hidden month list; the rest
  // goes to the shared table.
  void HandleModuleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // A new page for the code: the edit page for 4, else a manage page.
  CBaseModulePage* MakePage(int code) override;
  // Only manage pages are kept; an edit page is made anew each time.
  bool KeepsPage(const CBaseModulePage* page) const override;
  // The history takes the code of the page shown.
  int HistoryCode(int asked) const override;
  // Save the current page as a picture: asks for the path, then SaveAsImage.
  void SavePageImage();
  // The Save As dialog; FALSE when cancelled. Tests replace it.
  virtual BOOL AskSavePath(CString* path);

  afx_msg LRESULT OnDiaryGetState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDiarySetState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDiaryReload(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDiaryLoadList(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDiarySaved(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
