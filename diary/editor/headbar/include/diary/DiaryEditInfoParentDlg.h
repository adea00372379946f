// CDiaryEditInfoParentDlg: the small borderless dialog with rounded corners
// in which the diary edit page lets the user change the head of the page:
// its date, title, hint text, weather and mood. It hosts the head bar
// (CDiaryEditInfo) while it runs and keeps the header being edited and the
// header as it was when the dialog opened; both outlive each run.
#pragma once

#include "mfc/Afx.h"
#include "store/DiaryIndexRecord.h"

class CDiaryEditInfo;

class CDiaryEditInfoParentDlg : public CDialog {
  DECLARE_DYNAMIC(CDiaryEditInfoParentDlg)

 public:
  enum { IDD = 105 };
  enum { IDC_EDITINFO_BAR = 10751 };
  // The rounded corners' ellipse.
  enum { kCornerEllipse = 6 };

  // Template 105, no parent; both records empty, no head bar, not shown.
  CDiaryEditInfoParentDlg();
  ~CDiaryEditInfoParentDlg() override;

  // Copies the header of record into the working record. An empty title
  // becomes the default title (string 521), which is written back into
  // record's title too.
  void SetDiaryInfo(DiaryIndexRecord& record);
  // Copies the working record's header into record; its key, flags and
  // spare fields stay.
  void GetDiaryInfo(DiaryIndexRecord& record) const;

  CDiaryEditInfo* m_pEditInfo = nullptr;  // the head bar while the dialog runs
  DiaryIndexRecord m_record;              // the header being edited
  DiaryIndexRecord m_recordOpened;        // the working record when the dialog opened
  RECT m_rcPlacement = {0, 0, 0, 0};      // screen rectangle, set by the edit page
  BOOL m_bShown = FALSE;                  // 1 once initialised

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void OnOK() override;
  void OnCancel() override;

  // Closes and deletes the head bar.
  void CloseEditInfo();
};
