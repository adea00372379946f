// The picture lists' grid: cell placement and the hovered cell's buttons.
#include "foundation/ThumbGrid.h"

#include <algorithm>

#include "Pictures.h"
#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "gdiplus/GdiPlus.h"

namespace thumb_grid {

// A negative top is the scrolled distance, and rows wholly above the view are skipped. With 4
// columns of 100 in a width of 500 the gap is 20; a top of -250 with rows of 120 skips 2 rows, so
// placing starts at cell 8 with its top at -10. Returns that first index; last stays -1 when no
// cell is placed.
int PlaceCells(const Grid& grid, int count, int cx, int cy, int top,
               const std::function<void(int, const RECT&)>& place, int* last) {
  if (last) *last = -1;
  if (grid.columns <= 0 || grid.rowHeight <= 0) return 0;
  const int gap = (cx - grid.columns * grid.cellWidth) / (grid.columns + 1);
  const int skipped = top < 0 ? -top / grid.rowHeight : 0;
  const int firstTop = top + grid.rowHeight * skipped;
  const int first = grid.columns * skipped;
  for (int i = first; i < count; ++i) {
    const int left = gap + (i % grid.columns) * (grid.cellWidth + gap);
    const int cellTop = firstTop + grid.rowHeight * ((i - first) / grid.columns);
    // Cell tops never decrease with the index, so the first one below the view ends the loop.
    if (cellTop > cy) break;
    place(i, RECT{left, cellTop, left + grid.cellWidth, cellTop + grid.cellHeight});
    if (last) *last = i;
  }
  return first;
}

// Takes the first and last indexes from PlaceCells, both inclusive; a last of -1 makes the loop
// empty and the answer -1.
int HitCell(int first, int last, POINT pt, const std::function<const RECT&(int)>& cellOf) {
  if (first < 0) return -1;
  for (int i = first; i <= last; ++i)
    if (::PtInRect(&cellOf(i), pt)) return i;
  return -1;
}

// Gives -1 for the left half of the band, 1 for the right and 0 outside. In a 600 by 400 client
// area with a head of 40 and a band of 100, the band covers y 190 to 289, and x 300 is the first
// on the right.
int BandSide(int clientWidth, int clientHeight, int headHeight, int bandHeight, POINT pt) {
  const int top = (clientHeight - bandHeight) / 2 + headHeight;
  if (pt.y < top || pt.y >= top + bandHeight || pt.x < 0 || pt.x >= clientWidth) return 0;
  return pt.x < clientWidth / 2 ? -1 : 1;
}

// Items whose ID is in modeIds become real child windows; the other buttons are only drawn, and
// are appended to buttons if the caller passed a vector.
void MakeLayoutButtons(CBaseModuleWnd* list, GetBkDCProc bkDC, const UINT modeIds[2], CImageButton* modeButtons[2],
                       std::vector<DrawnButton*>* buttons) {
  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  for (LayoutCtrlItem* item : list->m_listCtrl) {
    if (!item || item->Type != L"Btn") continue;
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    const UINT id = static_cast<UINT>(item->WndID);
    const int mode = id == modeIds[0] ? 0 : id == modeIds[1] ? 1 : -1;
    if (mode >= 0) {
      // A reference into the caller's array: a button already there is kept, and a failed Create
      // puts null back so a later call can try again.
      CImageButton*& button = modeButtons[mode];
      if (button) continue;
      button = new CImageButton(bkDC, list);
      if (!button->Create(item->BtnName.c_str(), WS_CHILD | WS_CLIPSIBLINGS | BS_OWNERDRAW, CRect(rc), list,
                          static_cast<UINT>(item->WndID))) {
        delete button;
        button = nullptr;
        continue;
      }
      button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
      continue;
    }
    if (buttons) buttons->push_back(MakeDrawnButton(*item, skin));
  }
}

// The picture order matches nState: 0 normal, 1 focus, 2 click, 3 disabled. DrawButtonRow relies
// on this when it uses the state as an index.
DrawnButton* MakeDrawnButton(const LayoutCtrlItem& item, const std::wstring& skinFolder) {
  auto* drawn = new DrawnButton;
  const std::wstring* names[4] = {&item.Normal, &item.Focus, &item.Click, &item.Disable};
  for (int i = 0; i < 4; ++i)
    drawn->pStateImages[i] = names[i]->empty() ? nullptr : pictures::LoadPicture(skinFolder + *names[i]);
  drawn->rc = {item.Left, item.Top, item.Left + item.Width, item.Top + item.Heigh};
  drawn->nState = item.InitState == L"Disable" ? 3 : 0;
  drawn->nCmdID = static_cast<UINT>(item.WndID);
  return drawn;
}

// Each button takes the size of its normal picture. Two 30-pixel buttons from x 10 with a gap of 5
// cover 10 to 40 and 45 to 75; one without a picture has no width but still adds the gap.
void PlaceButtonRow(const std::vector<DrawnButton*>& buttons, int x, int y, int gap) {
  for (DrawnButton* button : buttons) {
    Gdiplus::Image* normal = button->pStateImages[0];
    const int w = normal ? static_cast<int>(normal->GetWidth()) : 0;
    const int h = normal ? static_cast<int>(normal->GetHeight()) : 0;
    button->rc = {x, y, x + w, y + h};
    x = button->rc.right + gap;
  }
}

// Handles both moves and presses. Disabled buttons are passed over, and a move over a pressed
// button leaves it pressed. On a press, pressed receives the index hit or -1.
void TrackButtonRow(const std::vector<DrawnButton*>& buttons, POINT pt, bool press, int* pressed) {
  if (press && pressed) *pressed = -1;
  for (size_t i = 0; i < buttons.size(); ++i) {
    DrawnButton* button = buttons[i];
    if (button->nState == 3) continue;
    if (!::PtInRect(&button->rc, pt)) {
      button->nState = 0;
      continue;
    }
    if (press) {
      button->nState = 2;
      if (pressed) *pressed = static_cast<int>(i);
    } else if (button->nState != 2) {
      button->nState = 1;
    }
    break;  // the buttons after it keep their state
  }
}

// Clears the hovered button but leaves a pressed one as it is; the result tells whether a state
// changed.
bool LeaveButtonRow(const std::vector<DrawnButton*>& buttons) {
  for (DrawnButton* button : buttons)
    if (button->nState == 1) {
      button->nState = 0;
      return true;
    }
  return false;
}

void ResetButtonRow(const std::vector<DrawnButton*>& buttons) {
  for (DrawnButton* button : buttons)
    if (button->nState != 3) button->nState = 0;
}

void DrawButtonRow(Gdiplus::Graphics& g, const std::vector<DrawnButton*>& buttons) {
  for (const DrawnButton* button : buttons) {
    if (button->nState == 3) continue;  // keeps its place, not drawn
    Gdiplus::Image* image = button->pStateImages[std::clamp(button->nState, 0, 2)];
    // A missing hover or click picture falls back to the normal one.
    if (!image) image = button->pStateImages[0];
    if (!image) continue;
    g.DrawImage(image, static_cast<INT>(button->rc.left), static_cast<INT>(button->rc.top),
                static_cast<INT>(button->rc.right - button->rc.left),
                static_cast<INT>(button->rc.bottom - button->rc.top));
  }
}

}  // namespace thumb_grid
