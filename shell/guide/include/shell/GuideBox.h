// CGuideBox: the box that shows the steps of a first-use guide. It is the
// program's message box with pictures of its own: each step puts its picture
// (Res/Guide/ of the program folder) over the main window at the step's
// place, an action button (Start, Next or Finish) and a Close button on it,
// and leaves the step's highlighted rectangle undimmed in the matte.
//
// A click anywhere on the box goes one step on (past the last step the guide
// ends); Close and Finish end the guide; each click moves the guide one step.
#pragma once

#include <vector>

#include "foundation/CusMessageBox.h"
#include "foundation/LayoutDescriptions.h"

// The action buttons a step may name.
#ifndef IDGUIDE_START
#define IDGUIDE_START 20
#endif
#ifndef IDGUIDE_NEXT
#define IDGUIDE_NEXT 21
#endif
#ifndef IDGUIDE_FINISH
#define IDGUIDE_FINISH 22
#endif

class CGuideBox : public CCusMessageBox {
 public:
  CGuideBox();
  ~CGuideBox() override;

  // Keeps the matte's handle and reads the page's steps from "guide.xml"
  // (none when the profile is missing).
  void LoadSteps(int page, HWND hMatte);
  // Shows step n: its picture, place, buttons and highlighted rectangle.
  // 0 when n is not a step, else 1.
  BOOL ShowStep(int n);
  // Frees the steps.
  void ClearSteps();

  int GetStepCount() const { return static_cast<int>(m_listSteps.size()); }
  int GetCurrentStep() const { return m_nCurStep; }

  GuideStepList m_listSteps;  // owned
  int m_nCurStep = 0;
  HWND m_hMatteWnd = nullptr;

 protected:
  void DestroyButtons() override;  // also frees the steps
  void CreateButtons() override;   // shows step 0
  void LoadIcon() override;        // the guide box has no icon
  void ClickButtonAt(UINT flags, POINT pt) override;
  BOOL OnNavigateKey(UINT vk) override;

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // Removes the buttons of the shown step (pictures, rectangles, ids, states).
  void RemoveButtons();
  // Appends a button whose four pictures come from a section of "guide.xml"
  // (relative to the program's Res folder).
  void AddGuideButton(const char* section, int result, int left, int top);
  // The press that went one step on; its release is not a button click.
  BOOL m_bPressStepped = FALSE;
};
