/*
 * Shows a window of consecutive months from a person's growth rows as a draggable height curve
 * with a weight cell under each point. Rows are loaded at creation, SetStartMonth turns a stretch
 * of them into points and weight texts, and drags and weight boxes change only those. CommitWindow
 * writes them back to the rows before the window moves or is saved. Because that also writes
 * heights which are merely displayed, separate edit flags decide what reaches the store. A mouse
 * hook on the thread closes open boxes when a press lands elsewhere.
 */
#include "growth/ChartControlWnd.h"

#include "foundation/BackgroundDC.h"
#include <algorithm>
#include <cmath>
#include <cwchar>

#include "foundation/AppConfig.h"
#include "foundation/FocusFloatEdit.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "store/PersonGrowth.h"

namespace {

// The one chart the thread mouse hook serves.
CChartControlWnd* g_chart = nullptr;

constexpr UINT kShareMenuTitle = 440;
constexpr UINT kShareMenuItem = 441;
// The message map catches both commands as one range, so their numbers must stay adjacent;
// OnShareCommand tells them apart.
constexpr UINT kShareCommand = 1015;
constexpr UINT kWallpaperCommand = 1016;
// "The growth records could not be saved" (shown when the store refuses the
// rows at close).
constexpr UINT kGrowthSaveFailed = 1631;

// Serves as the font size and also as part of the distance Plot lifts a label above its point.
constexpr float kHeightLabelSize = 16.0f;

// The inverse of TenthsOf: 33 becomes "3.3".
CString WeightText(int tenths) {
  CString text;
  text.Format(L"%0.1f", tenths / 10.0);
  return text;
}

// Tenths of a kilogram of a one-decimal text ("3.3" is 33).
int TenthsOf(const CString& text) {
  const double value = std::wcstod(text.GetString(), nullptr);
  if (!std::isfinite(value)) return 0;
  // Rounding keeps a product that lands a hair below a whole number from losing a tenth.
  return static_cast<int>(std::lround(value * 10.0));
}

}  // namespace

IMPLEMENT_DYNAMIC(CChartControlWnd, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CChartControlWnd, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CLOSE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_CTLCOLOR()
  ON_COMMAND_RANGE(kShareCommand, kWallpaperCommand, &CChartControlWnd::OnShareCommand)
END_MESSAGE_MAP()

CChartControlWnd::CChartControlWnd() { g_chart = this; }

// Covers a chart that is destroyed without passing through DestroyCtrls. After DestroyCtrls the
// hook and image pointers are null and m_boxes is empty, so nothing is released twice.
CChartControlWnd::~CChartControlWnd() {
  if (m_hHook) ::UnhookWindowsHookEx(m_hHook);
  if (g_chart == this) g_chart = nullptr;
  m_person.UserPhoto = nullptr;
  for (CFocusFloatEdit* box : m_boxes) delete box;
  delete m_pBkPicture;
  delete m_pMarker;
}

int CChartControlWnd::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"ChartControlWnd_");
  const int result = CBaseModuleWnd::LoadLayout(profile);
  if (profile) {
    std::wstring skin;
    if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
    std::wstring picture = skin;
    CTools tools;
    tools.ReadBkImagePath(profile, "ChartControlWnd_BkImage", picture);
    // picture starts out as the skin folder, so an unchanged value counts as no picture and
    // CreateControls then loads none. CreateControls reads this path during window creation, so
    // the layout must be loaded before that.
    m_strBkPicture = picture != skin ? picture : std::wstring();
  }
  return result;
}

// ---- scales -------------------------------------------------------------------

float CChartControlWnd::HeightToY(int height) {
  // The scale runs from 30 cm at the bottom of the plot to 140 cm, 362 pixels higher. 85 cm lies
  // 55 * 362 / 110 = 181 pixels above the bottom. An empty row's height of 0 is drawn on the
  // bottom line and would read back as 30.
  if (height < 30) return static_cast<float>(kPlotBottom);
  if (height > 140) return static_cast<float>(kPlotTop);
  return kPlotBottom - (height - 30) * 362.0f / 110.0f;
}

int CChartControlWnd::YToHeight(float y) {
  // A pixel reads as the height nearest to it: a point dropped on the line
  // of a height shows that height, not the one below it.
  const int rows = kPlotBottom - static_cast<int>(y);
  // Whole centimetres survive the trip through HeightToY: 100 cm lies 230.4 pixels up, truncating
  // y makes that 231 rows, and 231 * 110 / 362 + 30 = 100.2 reads as 100.
  return static_cast<int>(std::lround(rows * 110.0 / 362.0 + 30.0));
}

CString CChartControlWnd::NormalizeWeightText(const CString& typed) {
  CString text = typed;
  // Trim takes a set of characters, so it strips any k or g at either end: "3.5kg" becomes "3.5".
  // Parsing stops at the first character that is no part of a number, and a text without a leading
  // number gives 0.
  text.Trim(L"kg");
  const double value = std::wcstod(text.GetString(), nullptr);
  // A text that is no weight at all (not finite, negative, or beyond what a
  // tenth of a kilogram count holds) reads as nothing.
  const bool sane = std::isfinite(value) && value >= 0.0 && value < 10000.0;
  CString out;
  out.Format(L"%0.1f", sane ? value : 0.0);
  return out;
}

void CChartControlWnd::SetPointHeight(int height, int column) {
  if (column < 0 || column >= kColumns) return;
  m_points[column].Y = HeightToY(height);
}

CString CChartControlWnd::FormatMonthLabel(int column) const {
  CString text;
  text.Format(L"%d个月", m_nStart + column);
  return text;
}

// ---- creation and rows ----------------------------------------------------------

int CChartControlWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CBaseModuleWnd::OnCreate(cs) == -1) return -1;
  // InitPoints loads the rows by user name, so m_person has to be filled in before the window is
  // created.
  InitPoints();
  CreateControls();
  // Must follow CreateControls, which loads the picture that is drawn into the background here.
  BuildBackground();
  // The hook is limited to the current thread and its procedure lies in this process, so no module
  // handle is needed.
  m_hHook = ::SetWindowsHookEx(WH_MOUSE, ChartMouseHookProc, nullptr, ::GetCurrentThreadId());
  return 0;
}

void CChartControlWnd::InitPoints() {
  for (int i = 0; i < kColumns; ++i) {
    // Eleven gaps share 687 pixels, which puts the first point at 77 and the twelfth at 764.
    m_points[i].X = 77.0f + i * 687.0f / 11.0f;
    // A Y of 0 marks a point that has no position yet; Plot skips it.
    m_points[i].Y = 0.0f;
  }
  LoadRows();
}

void CChartControlWnd::LoadRows() {
  m_rows.clear();
  m_loaded.clear();
  std::vector<GrowthRecord> rows;
  int result = LoadPersonGrowth(m_person.UserName, 0, kLastMonth, rows);
  if (result == -3) {
    // No growth table yet: it is made with its 61 empty rows.
    rows.clear();
    SavePersonGrowth(m_person.UserName, {});
    result = LoadPersonGrowth(m_person.UserName, 0, kLastMonth, rows);
  }
  // Any other load failure leaves the chart without rows. SetStartMonth then keeps the month
  // window as it was, and there is nothing to commit or save.
  if (result != 0) rows.clear();
  m_rows = rows;
  // m_rows takes the changes made on the chart, while m_loaded stays equal to what the store holds
  // so that ChangedRows can compare the two. The flag vectors run parallel to them, one entry per
  // row.
  m_loaded = rows;
  m_heightEdited.assign(m_rows.size(), false);
  m_weightEdited.assign(m_rows.size(), false);
}

void CChartControlWnd::CreateControls() {
  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  auto load = [](const std::wstring& path) -> Gdiplus::Image* {
    if (path.empty()) return nullptr;
    Gdiplus::Image* image = Gdiplus::Image::FromFile(path.c_str());
    // FromFile can return an object even when the file could not be read, so the status has to be
    // checked as well as the pointer.
    if (image && (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0)) {
      delete image;
      image = nullptr;
    }
    return image;
  };
  m_pBkPicture = load(m_strBkPicture);
  if (!skin.empty()) m_pMarker = load(skin + L"Track/Point.png");

  // One value box per "Edit" item, in order; items past the twelfth are not
  // the chart's.
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item || item->Type != L"Edit") continue;
    if (static_cast<int>(m_boxes.size()) == kColumns) break;
    auto* box = new CFocusFloatEdit(&CChartControlWnd::GetBackgroundDC);
    // Without WS_VISIBLE the box starts hidden. Plot draws the weight text in its place until
    // OnClickAt opens it.
    const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
    if (!box->Create(WS_CHILD | ES_CENTER, rc, this, item->WndID)) {
      delete box;
      continue;
    }
    box->SetEditFont(16, L"宋体", RGB(0, 0, 0), 300);
    // The first box's rectangle is the base from which Plot offsets the weight and month texts of
    // all columns.
    if (m_boxes.empty()) m_rcCell = rc;
    // A box's position in m_boxes is its column number, which also indexes m_weights and the
    // points.
    m_boxes.push_back(box);
  }
}

void CChartControlWnd::BuildBackground() {
  CRect rc;
  GetClientRect(&rc);
  MakeBackgroundDC(this, rc, m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
  DrawSkin(m_pBkDC);
  if (m_pBkPicture) {
    Gdiplus::Graphics graphics(m_pBkDC->GetSafeHdc());
    // Passing the pixel size explicitly keeps GDI+ from scaling the picture by the resolution
    // stored in its file.
    graphics.DrawImage(m_pBkPicture, 0, 0, static_cast<INT>(m_pBkPicture->GetWidth()),
                       static_cast<INT>(m_pBkPicture->GetHeight()));
  }
}

CDC* CChartControlWnd::GetBackgroundDC(CWnd* owner) {
  auto* chart = dynamic_cast<CChartControlWnd*>(owner);
  return chart ? chart->m_pBkDC : nullptr;
}

// ---- the window of months ---------------------------------------------------------

void CChartControlWnd::SetStartMonth(int months) {
  // The old window has to be written back while m_nStart still belongs to the points and weights,
  // which are overwritten below.
  CommitWindow();
  months = std::clamp(months, 0, kLastMonth);
  // The window cannot start later than kLastStart; months beyond it move the selected column
  // instead. Asking for kLastStart + 3 keeps the start at kLastStart and selects column 3.
  const int start = std::min(months, kLastStart);
  if (!m_rows.empty()) {
    m_nStart = start;
    m_nSelected = months - start;
    auto first = std::find_if(m_rows.begin(), m_rows.end(), [&](const GrowthRecord& r) { return r.Time == start; });
    if (first != m_rows.end()) {
      // Within a window the curve never falls: a month without a
      // measurement shows the largest height since the window's first month.
      int height = 0;
      size_t index = static_cast<size_t>(first - m_rows.begin());
      for (int i = 0; i < kColumns; ++i, ++index) {
        if (index < m_rows.size()) {
          height = std::max(height, m_rows[index].Height);
          m_weights[i] = WeightText(m_rows[index].Weight);
        } else {
          m_weights[i] = L"0.0";
        }
        SetPointHeight(height, i);
      }
    } else {
      for (int i = 0; i < kColumns; ++i) {
        // With no row for the start month, the last known height is drawn as a flat line across
        // the window.
        SetPointHeight(m_rows.back().Height, i);
        m_weights[i] = L"0.0";
      }
    }
  }
  if (GetSafeHwnd()) Invalidate();
}

// Copies the displayed values into m_rows, including heights carried over from earlier months. If
// the stored heights are 50, 0, 60, the middle month is shown as 50 and becomes 50 in m_rows,
// though no one measured it. The edit flags are left alone, so such a value is not saved.
void CChartControlWnd::CommitWindow() {
  if (m_nStart < 0) return;
  const int end = std::min(m_nStart + kColumns, static_cast<int>(m_rows.size()));
  for (int t = m_nStart; t < end; ++t) {
    const int i = t - m_nStart;
    // Rows are indexed by month here, so m_rows must hold the months in order from 0 without gaps.
    m_rows[t].Height = YToHeight(m_points[i].Y);
    m_rows[t].Weight = TenthsOf(m_weights[i]);
    m_weights[i] = WeightText(m_rows[t].Weight);
  }
}

std::vector<GrowthRecord> CChartControlWnd::ChangedRows() const {
  std::vector<GrowthRecord> out;
  const size_t count = std::min(m_rows.size(), m_loaded.size());
  for (size_t i = 0; i < count; ++i) {
    // Starts from the stored row and takes over only the fields flagged as edited, so changing a
    // weight never stores a carried height along with it. A field that was edited but ended up at
    // its stored value does not count as a change.
    GrowthRecord row = m_loaded[i];
    if (i < m_heightEdited.size() && m_heightEdited[i]) row.Height = m_rows[i].Height;
    if (i < m_weightEdited.size() && m_weightEdited[i]) row.Weight = m_rows[i].Weight;
    if (row.Height != m_loaded[i].Height || row.Weight != m_loaded[i].Weight) out.push_back(row);
  }
  return out;
}

int CChartControlWnd::SaveChanges() {
  // Open is the box's own state: the page around it may be hidden already.
  for (size_t i = 0; i < m_boxes.size(); ++i)
    if (m_boxes[i]->GetSafeHwnd() && (m_boxes[i]->GetStyle() & WS_VISIBLE)) CloseBox(static_cast<int>(i));
  // Runs after the boxes are closed, since CloseBox puts the typed text into m_weights, and before
  // ChangedRows, which reads m_rows.
  CommitWindow();
  const std::vector<GrowthRecord> changed = ChangedRows();
  if (changed.empty()) return 0;
  m_nSaveResult = SavePersonGrowth(m_person.UserName, changed);
  // On failure m_loaded and the flags keep their state, so a later call finds the same changes and
  // tries again.
  if (m_nSaveResult != 0) {
    CTools::ShowMsgBox(CTools::LoadResString(kGrowthSaveFailed), MB_OK | MB_ICONERROR);
    return m_nSaveResult;
  }
  // What is stored now: a second save stores nothing again.
  for (size_t i = 0; i < m_loaded.size() && i < m_rows.size(); ++i) {
    if (m_heightEdited[i]) m_loaded[i].Height = m_rows[i].Height;
    if (m_weightEdited[i]) m_loaded[i].Weight = m_rows[i].Weight;
  }
  m_heightEdited.assign(m_rows.size(), false);
  m_weightEdited.assign(m_rows.size(), false);
  return 0;
}

void CChartControlWnd::OnClose() {
  // Saving needs the boxes and their text, so it comes before DestroyCtrls. Closing goes on
  // whatever the result; Default then lets the standard WM_CLOSE handling destroy the window.
  SaveChanges();
  DestroyCtrls();
  Default();
}

// ---- drawing ------------------------------------------------------------------

void CChartControlWnd::Plot(CDC* dc) {
  if (!dc) return;
  CRect rc;
  GetClientRect(&rc);
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap bitmap;
  // A client area of zero size still gets a bitmap of one pixel.
  bitmap.CreateCompatibleBitmap(dc, std::max(1, rc.Width()), std::max(1, rc.Height()));
  CBitmap* old = mem.SelectObject(&bitmap);
  if (m_pBkDC) mem.BitBlt(0, 0, rc.Width(), rc.Height(), m_pBkDC, 0, 0, SRCCOPY);

  // Until a start month is set only the background is shown. The block also ends the life of the
  // GDI+ graphics object before GDI copies the bitmap below.
  if (m_nStart >= 0) {
    Gdiplus::Graphics graphics(mem.GetSafeHdc());
    Gdiplus::SolidBrush labelBrush(Gdiplus::Color(0xFFFF005A));
    Gdiplus::SolidBrush monthBrush(Gdiplus::Color(0xFF529500));
    Gdiplus::SolidBrush weightBrush(Gdiplus::Color(0xFF000000));

    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    Gdiplus::Pen pen(Gdiplus::Color(0xFF6BB70A), 2.0f);
    // The curve is drawn first so that the markers and labels lie on top of it.
    graphics.DrawLines(&pen, m_points.data(), kColumns);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);

    Gdiplus::Font heightFont(L"宋体", kHeightLabelSize, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::Font weightFont(L"宋体", 15.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::Font monthFont(L"宋体", 13.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    for (int i = 0; i < kColumns; ++i) {
      const Gdiplus::PointF& p = m_points[i];
      if (p.Y == 0.0f) continue;
      if (m_pMarker)
        graphics.DrawImage(m_pMarker, static_cast<INT>(p.X - 6), static_cast<INT>(p.Y - 6),
                           static_cast<INT>(m_pMarker->GetWidth()), static_cast<INT>(m_pMarker->GetHeight()));
      graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
      CString label;
      label.Format(L"%dcm", YToHeight(p.Y));
      // The label starts 19 pixels above the point, 16 for the text and 3 for the gap, but never
      // above the window's top edge.
      graphics.DrawString(label.GetString(), label.GetLength(), &heightFont,
                          Gdiplus::PointF(p.X - 25, std::max(0.0f, p.Y - kHeightLabelSize - 3)), &labelBrush);

      CRect cell = m_rcCell;
      cell.OffsetRect(kColumnPitch * i + 4, -3);
      graphics.DrawString(m_weights[i].GetString(), m_weights[i].GetLength(), &weightFont,
                          Gdiplus::PointF(static_cast<float>(cell.left + 4), static_cast<float>(cell.top + 4)),
                          &weightBrush);
      // The month name goes one cell height plus 5 pixels below the weight of the same column.
      cell.OffsetRect(0, cell.Height() + 5);
      const CString month = FormatMonthLabel(i);
      graphics.DrawString(month.GetString(), month.GetLength(), &monthFont,
                          Gdiplus::PointF(static_cast<float>(cell.left - 5), static_cast<float>(cell.top - 1)),
                          i == m_nSelected ? &labelBrush : &monthBrush);
    }
  }

  dc->BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap must be out of the DC before both are destroyed at the end of the function.
  mem.SelectObject(old);
}

void CChartControlWnd::OnPaint() {
  CPaintDC dc(this);
  Plot(&dc);
}

// Plot covers the whole client area from a memory bitmap, so erasing first would only cause
// flicker.
BOOL CChartControlWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- editing --------------------------------------------------------------------

void CChartControlWnd::OnClickAt(HWND pressed, POINT point) {
  // One pass both opens the box under the point and closes the others. A hidden box keeps its
  // rectangle, so it can still be hit. The hook and OnLButtonDown can both get here for a single
  // press; the second call finds the box open and leaves it alone.
  for (size_t i = 0; i < m_boxes.size(); ++i) {
    CFocusFloatEdit* box = m_boxes[i];
    if (!box->GetSafeHwnd() || !box->IsWindowEnabled()) continue;
    CRect rc;
    box->GetWindowRect(&rc);
    ScreenToClient(&rc);
    const bool visible = box->IsWindowVisible() != FALSE;
    if (rc.PtInRect(point)) {
      if (visible) continue;  // an open box keeps its typed text
      box->SetWindowText(m_weights[i]);
      box->ShowWindow(SW_SHOW);
      box->SendMessage(EM_SETSEL, 0, 0);
      box->SendMessage(EM_SCROLLCARET, 0, 0);
      box->SetFocus();
    } else if (visible && box->GetSafeHwnd() != pressed) {
      CloseBox(static_cast<int>(i));
    }
  }
}

void CChartControlWnd::CloseBox(int column) {
  if (column < 0 || column >= static_cast<int>(m_boxes.size())) return;
  CFocusFloatEdit* box = m_boxes[column];
  CString typed;
  box->GetWindowText(typed);
  m_weights[column] = NormalizeWeightText(typed);
  const int month = m_nStart + column;
  // The flag is set even if the text did not change; ChangedRows drops equal values later. The
  // weight itself reaches m_rows only with the next CommitWindow.
  if (m_nStart >= 0 && month < static_cast<int>(m_weightEdited.size())) m_weightEdited[month] = true;
  box->ShowWindow(SW_HIDE);
  Invalidate();
}

LRESULT CALLBACK ChartMouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
  // The hook sees a press before its target window does, including presses on the child boxes and
  // on other windows of the thread, for which the chart gets no button message of its own.
  if (code == HC_ACTION && wParam == WM_LBUTTONDOWN && g_chart && g_chart->GetSafeHwnd() && lParam) {
    const auto* record = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    CPoint point = record->pt;  // screen coordinates
    g_chart->ScreenToClient(&point);
    const HWND pressed = record->hwnd;
    bool ours = pressed == g_chart->GetSafeHwnd();
    for (CFocusFloatEdit* box : g_chart->m_boxes) ours = ours || pressed == box->GetSafeHwnd();
    if (ours) {
      g_chart->OnClickAt(pressed, point);
    } else {
      // A press elsewhere only closes the open boxes.
      for (size_t i = 0; i < g_chart->m_boxes.size(); ++i)
        if (g_chart->m_boxes[i]->IsWindowVisible()) g_chart->CloseBox(static_cast<int>(i));
    }
  }
  // The press is passed on in every case, so the window under the pointer still receives it.
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void CChartControlWnd::OnMouseMove(UINT flags, CPoint point) {
  // A drag is the press that took a point, held: the chart keeps the mouse
  // from that press to its release.
  if (m_bArmed && m_nDragColumn >= 0 && GetCapture() == this && ::GetKeyState(VK_LBUTTON) < 0) {
    // Only the vertical position matters; the column stays the one taken by the press, even if the
    // pointer wanders sideways.
    DragTo(point.y);
  } else {
    ArmAt(point);
  }
  CBaseModuleWnd::OnMouseMove(flags, point);
}

void CChartControlWnd::ArmAt(CPoint point) {
  if (m_nStart < 0) return;
  // A miss clears m_bArmed but leaves the old column in m_nDragColumn, so the column means
  // something only while m_bArmed is set.
  m_bArmed = FALSE;
  for (int i = 0; i < kColumns; ++i) {
    // A disabled box locks its whole column: the height cannot be dragged, and OnClickAt will not
    // open the weight.
    if (i < static_cast<int>(m_boxes.size()) && !m_boxes[i]->IsWindowEnabled()) continue;
    const CRect square(static_cast<int>(m_points[i].X - 5), static_cast<int>(m_points[i].Y - 5),
                       static_cast<int>(m_points[i].X + 5), static_cast<int>(m_points[i].Y + 5));
    if (square.PtInRect(point)) {
      m_nDragColumn = i;
      m_bArmed = TRUE;
      ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
      break;
    }
  }
}

// Y grows downwards, so a smaller Y is a taller child. Moves are limited to the plot, and each
// kind of move keeps the curve from falling between the dragged month and the one before it.
void CChartControlWnd::DragTo(int pointerY) {
  const int d = m_nDragColumn;
  if (d < 0 || d >= kColumns || m_nStart < 0) return;
  const float old = m_points[d].Y;
  const int before = static_cast<int>(old);
  float y = static_cast<float>(std::clamp(pointerY, static_cast<int>(kPlotTop), static_cast<int>(kPlotBottom)));
  auto mark = [&](int column) {
    const int month = m_nStart + column;
    if (month < static_cast<int>(m_heightEdited.size())) m_heightEdited[month] = true;
  };
  if (static_cast<int>(y) < before) {
    // Up: later months lower than the new height show it, as a month without
    // a measurement shows the largest height before it; only the dragged
    // month is an edit, so nothing is stored for the others.
    m_points[d].Y = y;
    mark(d);
    for (int j = d + 1; j < kColumns; ++j) {
      if (m_points[j].Y > y) m_points[j].Y = y;
    }
  } else {
    // Down: a month cannot be shorter than the month before it.
    if (d > 0) {
      // The smaller Y wins, so the point stops level with its left neighbour. Later months are not
      // pulled down with it.
      y = std::min(y, m_points[d - 1].Y);
    } else if (m_nStart > 0 && m_nStart - 1 < static_cast<int>(m_rows.size())) {
      // The first column's neighbour lies outside the window, so its limit comes from the row.
      // This uses the scale without HeightToY's clamping: a height of 0 gives a limit 98.7 pixels
      // below the plot, which restricts nothing.
      const float limit = kPlotBottom - (m_rows[m_nStart - 1].Height - 30) * 362.0f / 110.0f;
      y = std::min(y, limit);
    }
    if (y != old) {
      m_points[d].Y = y;
      mark(d);
    }
  }
  if (m_points[d].Y != old) Invalidate();
}

void CChartControlWnd::OnLButtonDown(UINT, CPoint point) {
  // The press itself says which point it takes: a pointer that jumped here
  // without a move in between must not drag the point armed before.
  ArmAt(point);
  if (m_bArmed) {
    // Capture keeps the moves coming when the pointer leaves the window, and OnMouseMove requires
    // it before it drags.
    SetCapture();
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  } else {
    OnClickAt(nullptr, point);
  }
}

void CChartControlWnd::OnLButtonUp(UINT flags, CPoint point) {
  // Giving up the capture ends the drag, because OnMouseMove goes back to looking for a point
  // under the pointer.
  if (GetCapture() == this) ReleaseCapture();
  CBaseModuleWnd::OnLButtonUp(flags, point);
}

void CChartControlWnd::OnRButtonDown(UINT flags, CPoint point) {
  CMenu menu;
  CMenu sub;
  menu.CreatePopupMenu();
  sub.CreatePopupMenu();
  CString item = CTools::LoadResString(kShareMenuItem);
  sub.AppendMenu(MF_STRING, kShareCommand, item);
  CString title = CTools::LoadResString(kShareMenuTitle);
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), title);
  CPoint screen = point;
  ClientToScreen(&screen);
  // The menu is placed in screen coordinates. The choice comes back to this window as WM_COMMAND
  // and reaches OnShareCommand through the command range.
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
  // Destroying menu would also destroy the submenu attached to it, so sub is released first, while
  // its handle is still valid.
  sub.DestroyMenu();
  menu.DestroyMenu();
  CBaseModuleWnd::OnRButtonDown(flags, point);
}

void CChartControlWnd::OnShareCommand(UINT id) {
  CWnd* main = AfxGetMainWnd();
  if (!main) return;
  // Posting lets this handler return before the main window acts on the request; the first
  // parameter, 1 or 2, carries the choice.
  if (id == kShareCommand) main->PostMessage(UWM_SHARE_PAGE, 1, 0);
  if (id == kWallpaperCommand) main->PostMessage(UWM_SHARE_PAGE, 2, 0);
}

HBRUSH CChartControlWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CBaseModuleWnd::OnCtlColor(dc, wnd, ctlColor);
  if (ctlColor == CTLCOLOR_EDIT) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    // The edit paints its own background here, and the hollow brush returned below keeps the
    // system from filling over it. Stock brushes need no deletion.
    if (auto* edit = dynamic_cast<CTransparentEdit*>(wnd)) edit->OnEraseBkgnd(dc);
    return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
  }
  if (ctlColor == CTLCOLOR_STATIC) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
  }
  return brush;
}

void CChartControlWnd::DestroyCtrls() {
  // The hook goes first because its procedure walks m_boxes through g_chart, and the boxes are
  // deleted below.
  if (m_hHook) {
    ::UnhookWindowsHookEx(m_hHook);
    m_hHook = nullptr;
  }
  if (g_chart == this) g_chart = nullptr;
  delete m_pBkPicture;
  m_pBkPicture = nullptr;
  delete m_pMarker;
  m_pMarker = nullptr;
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
  for (CFocusFloatEdit* box : m_boxes) {
    // Closing may already destroy the window, hence the second handle check before DestroyWindow.
    if (box->GetSafeHwnd()) box->SendMessage(WM_CLOSE);
    if (box->GetSafeHwnd()) box->DestroyWindow();
    delete box;
  }
  m_boxes.clear();
  CBaseModuleWnd::DestroyCtrls();
}
