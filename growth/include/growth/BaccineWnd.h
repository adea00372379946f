// CBaccineWnd: the vaccination tab of the track page. It shows the current
// person's schedule as 25 rows, a detail area for one vaccine (name and dose,
// due age, done, date, place, advice), a time line of months since birth and
// the age-group strip. Changes stay in memory until the page is left or the
// controls are destroyed; then the rows whose date, done flag or place
// changed are written, and a failed write is shown.
#pragma once

#include <string>
#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "growth/AntivirusPanel.h"
#include "store/AntivirusDBInfo.h"

class CImageButton;
class CImageCheckButton;
class CTransparentEdit;
class CRichEditCtrl;

class CBaccineWnd : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CBaccineWnd)

 public:
  static constexpr int kRows = 25;

  // Reads every record of the current person; row 0 selected, none hovered.
  CBaccineWnd();
  ~CBaccineWnd() override;

  // Section prefix "CBaccineWnd_", then the base loader.
  int LoadLayout(CXMLProfile* profile) override;
  // Saves the changed records (a failure is shown), then frees every control
  // and picture.
  void DestroyCtrls() override;
  // Writes the records changed since they were read or last written; a
  // failure is shown, and those records are tried again at the next save.
  // The number that could not be written.
  int SaveChanges();

  // The age group that starts at `months`: the strip gets the first three due
  // ages from there and selects the group's first vaccine.
  void ShowAgeGroup(int months);
  // Copies the composed picture of the window to dc at (0, 0); 1.
  int CopyToDC(CDC* dc);
  // The background DC (skin and detail texts) lent to the children.
  static CDC* GetBackgroundDC(CWnd* owner);
  // Makes "%d.%02d.%02d" of the date the caption of the layout button `id`.
  void SetButtonDate(const SYSTEMTIME* date, int id);

  // ---- the records ----
  // Working list = all records, snapshot = working list.
  void InitRecords();
  // Shows the record in the detail area; a record without a stored date
  // shows its due date, which is not kept in it. A stored value that is no
  // date shows no date and is kept until a pick.
  void ShowRecordDetail(VaccinationRecord& record);
  // The date shown for a record: its stored date, else its due date.
  int ShownDate(const VaccinationRecord& record) const;
  // The rows' text: 13 px, or smaller (down to 9 px) for a name that would
  // not fit `width` on one line.
  static constexpr float kRowFontSize = 13.0f;
  static constexpr float kRowFontSizeMin = 9.0f;
  static constexpr int kRowTextMargin = 6;
  static float RowFontSize(Gdiplus::Graphics& g, const std::wstring& caption, float width);
  // The row of the working record of that vaccine, or -1.
  int RowOfVaccine(int antivirusId) const;
  // The current record (the working record at the selected row), or null.
  VaccinationRecord* CurrentRecord();
  // Selects a row as a click on it does (nothing for the selected row or a
  // row without a record).
  void SelectRow(int row);
  // The done command: inverts the current record's flag.
  void ToggleDone();
  // The place typed: replaces the current record's place when it differs.
  void SetPlace(const std::wstring& place);
  // A picked UTC time: its local date becomes the current record's date.
  void PickDate(const FILETIME& utc, int buttonId);
  // The caption the date button shows for a record ("" without a date).
  static std::wstring DateCaption(int persistTm);
  // The rectangle of row i (rows 0–12 left, 13–24 right).
  static RECT RowRect(int row);

  std::vector<VaccinationRecord> m_allRecords;
  std::vector<VaccinationRecord> m_working;
  std::vector<VaccinationRecord> m_snapshot;
  std::vector<VaccinationRecord> m_ageGroup;
  VaccinationRecord m_firstRecord;  // shown first, outside the working list
  FILETIME m_birthday = {0, 0};
  int m_nSelected = 0;
  int m_nHover = -1;
  BOOL m_bTrackLeave = TRUE;
  CAntivirusPanel m_panel;
  CWnd* m_pTimeLine = nullptr;  // the time line (11151), once it is made

  afx_msg LRESULT OnVaccineRefresh(WPARAM wParam, LPARAM lParam);

 protected:
  CImageButton* FindButton(int id) const;
  void RepaintRow(int row);
  void PaintRows(CDC* dc);
  void PaintSavedDetail(CDC* dc);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnVaccineCommand(UINT id);
  afx_msg void OnAddressChange();
  afx_msg LRESULT OnDatePicked(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CDC* m_pBkDC = nullptr;
  CBitmap* m_pBkBitmap = nullptr;
  CBitmap* m_pBkOld = nullptr;
  CDC* m_pContentDC = nullptr;
  CBitmap* m_pContentBitmap = nullptr;
  CBitmap* m_pContentOld = nullptr;
  std::vector<CImageButton*> m_buttons;
  CTransparentEdit* m_pPlaceEdit = nullptr;
  CImageCheckButton* m_pDoneCheck = nullptr;
  CRichEditCtrl* m_pAdvice = nullptr;
  Gdiplus::Image* m_pRowImages[4] = {};  // normal, hover, down, done mark
  bool m_bSettingPlace = false;
};
