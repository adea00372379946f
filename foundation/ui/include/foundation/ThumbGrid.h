// The grid of the picture lists (the diary list, the photo grid): cells of
// the frame's size in a fixed number of columns spread evenly across the
// client, one row every rowHeight pixels, and over the hovered cell a row of
// drawn buttons that follow the pointer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "foundation/DrawnButton.h"

class CImageButton;
namespace Gdiplus {
class Graphics;
}

namespace thumb_grid {

struct Grid {
  int columns;
  int cellWidth;
  int cellHeight;
  int rowHeight;
};

// Places the cells in view for a client cx wide and cy high whose first row
// has its top at `top` (negative once scrolled past it): the rows wholly
// scrolled past are skipped, then place(index, cell) runs for each of the
// count cells in turn until a cell's top lies below the client. The gap
// between cells and at both sides is (cx - columns × cellWidth) / (columns +
// 1). Returns the index of the first cell in view (columns × rows skipped,
// which may be past the end); *last is the last placed, -1 when none.
int PlaceCells(const Grid& grid, int count, int cx, int cy, int top,
               const std::function<void(int index, const RECT& cell)>& place, int* last);

// The cell under the point among the cells first to last (cellOf gives one
// by index), or -1.
int HitCell(int first, int last, POINT pt, const std::function<const RECT&(int index)>& cellOf);

// The side of the one-by-one view's navigation band under the point: -1 its
// left half, 1 its right half, 0 neither. The band is bandHeight high across
// the client, its top at (clientHeight - bandHeight) / 2 + headHeight.
int BandSide(int clientWidth, int clientHeight, int headHeight, int bandHeight, POINT pt);

// The buttons of a list's layout ("Btn" items, pictures from the skin
// folder): the items of ids modeIds[0] and modeIds[1] become the list's two
// mode buttons (image buttons, made hidden over the list's background from
// bkDC; one already made is kept), every other item a drawn button appended
// to *buttons, in layout order, with the item's rectangle, command and four
// state pictures, disabled when the item starts so.
void MakeLayoutButtons(CBaseModuleWnd* list, GetBkDCProc bkDC, const UINT modeIds[2], CImageButton* modeButtons[2],
                       std::vector<DrawnButton*>* buttons);

// The drawn button of a layout "Btn" item: the item's rectangle, command and
// four state pictures from the skin folder, disabled when the item starts so.
DrawnButton* MakeDrawnButton(const LayoutCtrlItem& item, const std::wstring& skinFolder);

// Lays the buttons out in a row from (x, y), each at the size of its normal
// picture, gap pixels between one and the next.
void PlaceButtonRow(const std::vector<DrawnButton*>& buttons, int x, int y, int gap);
// Follows the pointer over the row. A disabled button keeps its state and
// answers nothing. The first other button under the point goes to hover
// (press: to pressed, and *pressed becomes its index; a pressed button stays
// pressed while hovered) and those before it to normal, those after it keep
// their state; with none under the point every one goes to normal. With
// press, *pressed is -1 when no button took the press.
void TrackButtonRow(const std::vector<DrawnButton*>& buttons, POINT pt, bool press, int* pressed);
// The pointer has left: the first button in hover goes back to normal.
// Whether there was one (its place wants repainting at once).
bool LeaveButtonRow(const std::vector<DrawnButton*>& buttons);
// Every button not disabled back to normal.
void ResetButtonRow(const std::vector<DrawnButton*>& buttons);
// Draws each button not disabled with the picture of its state (its normal
// one where that is missing), stretched to its rectangle.
void DrawButtonRow(Gdiplus::Graphics& g, const std::vector<DrawnButton*>& buttons);

}  // namespace thumb_grid
