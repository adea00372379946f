// CDiaryManagePage: the diary module's list page (page code 2). It fills the
// module's client area with the month picker at its side and the thumbnail
// list of the chosen month; it opens, deletes and shares diaries from the
// list, keeps the list in step with the diaries the edit page saves, and
// shows a picture of its own while the person has no diary at all.
#pragma once

#include <string>
#include <vector>

#include "diary/StoryThumbView.h"
#include "foundation/BaseModulePage.h"
#include "host/GuideVariant.h"
#include "mfc/Afx.h"

class CSelectMonthWnd;
class CDiaryStore;
struct DiaryIndexRecord;
namespace Gdiplus {
class Image;
}

#ifndef ID_LIST_FIRST_PAGE
#define ID_LIST_FIRST_PAGE 10774
#endif

class CDiaryManagePage : public CBaseModulePage, public IGuideVariant {
  DECLARE_DYNAMIC(CDiaryManagePage)

 public:
  enum {
    kPageCode = 2,
    kPickerId = 10813,     // the month picker's window item
    kListId = 10760,       // the thumbnail list's window item
    kNoDiaryPicture = 2,   // the picture item drawn while there is no diary
    kSearchCommand = 10721,   // the bottom bar's search, the text in lParam
    kThisMonthCommand = 10722, // the bottom bar's 本月日记
    kAllCommand = 10723        // the bottom bar's 全部日记
  };

  CDiaryManagePage();
  explicit CDiaryManagePage(GetBkDCProc proc);
  ~CDiaryManagePage() override;

  // Posts UWM_PAGE_ACTIVATED (2, 1) to the main window when showing, then the
  // base operation. A list of search results, old by then, gives way to the
  // picker's month.
  HRESULT ShowModuleWnd(BOOL show, const RECT* rc) override;
  // Closes and deletes the month picker, then the base operation.
  void DestroyCtrls() override;
  // Sections "DiaryManagePage_…" of the profile.
  int LoadLayout(CXMLProfile* profile) override;
  // No tool-bar command runs here: E_FAIL.
  HRESULT ExecCmd(UINT command, int x, int y) override;
  // UWM_DIARYLIST_ACTION runs OnDiaryListAction (*result = 1); the bottom
  // bar's search, this-month and all-diaries commands run SearchDiaries,
  // ShowThisMonth and ShowAllDiaries (*result = 1); others are left.
  HRESULT OnPageMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Open (0), view (1), delete (2), new at a date (3). 0 for a completed
  // deletion, -1 otherwise.
  LRESULT OnDiaryListAction(int action, int value);
  // Fills the list with the diaries of the month (1 to 12; 0 this month).
  void OnMonthSelected(int year, int month);
  // The saved-diary notice: (serial, 0) refresh, (serial, 1) a new diary,
  // (serial, old serial) a diary whose date changed.
  void OnDiarySaved(int serial, int other);
  // The diaries whose title holds the text; string 365 when none is found
  // (the list stays as it was). TRUE when the list shows results.
  BOOL SearchDiaries(const std::wstring& text);
  // The picker moves to the current month, which the list then shows.
  void ShowThisMonth();
  // Every diary of the person, counted as found diaries; the picker marks no
  // month meanwhile.
  void ShowAllDiaries();
  // Deletes the diary's rows and files; the rows go in one transaction with
  // the person's sync lists (off the changed list, onto the deleted one).
  // The store's result: 0, or −1 with the diary kept.
  int DeleteAndRecord(int serial);

  // The serial-number range of a month: from 00:00:00 of the 1st (local time)
  // to the last second before the 1st of the next month. FALSE (nothing to
  // list) for years before 1971 or a month the 32-bit numbers cannot hold.
  static BOOL MonthRange(int year, int month, int* from, int* to);
  // A diary page as a width × height picture for the story: its thumbnail
  // file, else the page drawn from the store, else the demonstration picture.
  // The caller deletes it; null when nothing could be made.
  static Gdiplus::Image* RenderDiaryThumbnail(int serial, CDC* dc, int width, int height);
  // The background callback of both children: the page's memory DC.
  static CDC* GetBkDC(CWnd* owner);

  CSelectMonthWnd* GetMonthWnd() const { return m_pMonthWnd; }
  CStoryThumbView* GetThumbView() { return &m_wndThumbView; }
  BOOL HasNoDiary() const { return m_bNoDiary; }
  // From the page's creation, and again once the list handed a diary to the
  // module to open, until a diary is saved, the page has a guide of its own.
  BOOL UseGuideVariant() override { return m_bGuideVariant; }

  CSelectMonthWnd* m_pMonthWnd = nullptr;
  CStoryThumbView m_wndThumbView;
  CDC* m_pBkDC = nullptr;
  CBitmap* m_pBkBitmap = nullptr;
  BOOL m_bNoDiary = FALSE;
  BOOL m_bGuideVariant = FALSE;

 protected:
  // Makes the background DC and both children; sets the no-diary flag.
  void CreateViews();
  // The current person's diary store, or null.
  virtual CDiaryStore* Store() const;
  // A list item of the record with its stored thumbnail (none when missing).
  ThumbItem* MakeThumbItem(const DiaryIndexRecord& record) const;
  // Shows or hides the picker and the list for the no-diary flag.
  void SetNoDiary(BOOL none);
  // The person's number of diaries, -1 when it cannot be counted.
  int CountAll() const;
  // The list shows rows found across months (search-result caption), and
  // the picker marks no month.
  void ListFound(const std::vector<DiaryIndexRecord>& rows);
  CWnd* ModuleWnd() const;

  CBitmap* m_pOldBkBitmap = nullptr;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnClose();
  afx_msg void OnLButtonDown(UINT flags, CPoint pt);
  afx_msg void OnFirstPage();
  afx_msg LRESULT OnListAction(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMonthSelectedMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDiarySavedMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
