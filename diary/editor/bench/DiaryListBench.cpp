// diary_list_bench: how fast the manage page's diary list fills with a month
// of diaries, follows the mouse and scrolls, and how much memory it holds,
// next to QImageReader and QPainter doing the same work directly. Run by hand:
//
//   diary_list_bench [diaries]     (default 300)
//
// A temporary data folder gets a person's diary store with `diaries` index
// rows in one month, each with an 800 × 600 page thumbnail "<serial>ss.jpg"
// (a photo-like picture, every one different). The list is filled as the
// manage page fills it on a chosen month (ClearItems, the month's rows,
// each item's thumbnail read by the store, AddItem, the count) up to its
// first paint; then 100 mouse moves each over another cell of the grid,
// each with the paints it causes; then the bar's line-down steps to the end
// of the content, each with its paint. Each time is the fastest of a few
// rounds. The memory held is the process's resident size after the first
// fill less the size before it.
//
// The baseline reads the same files with QImageReader, keeps each at the
// cell's size (143 × 107) and paints the same grid (the thumbnails and two
// text lines a cell) with QPainter for the same frames. Prints both, their
// ratios and the megabytes; the targets are at most twice the baseline's
// time for the fill and for each repaint, a repaint under 16 ms, and at most
// 1.2 times the baseline's memory held (the list keeps each diary's picture
// at the cell's size and nothing of its file).
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diary/StoryThumbView.h"
#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/ProgramResources.h"
#include "foundation/XMLProfile.h"
#include "kernel/Paths.h"
#include "kernel/ProgramFolder.h"
#include "mfc/Afx.h"
#include "store/DiaryIndexRecord.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "testkit/LocalTime.h"
#include "user/TestKit.h"

namespace {

namespace kit = platform::user::test;
using testkit::LocalSerial;

constexpr int kListW = 784;  // the list's place on the manage page
constexpr int kListH = 560;
constexpr int kHovers = 100;
constexpr int kRounds = 5;      // hover and scroll rounds
constexpr int kFillRounds = 3;
constexpr int kThumbW = 143, kThumbH = 107;
constexpr int kYear = 2013, kMonth = 5;

std::string MakeWorkFolder() {
  std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string pattern = base + "/diary_list_bench.XXXXXX";
  if (!mkdtemp(pattern.data())) return std::string();
  return pattern;
}

// Resident memory in bytes, after handing freed heap back to the system.
double ResidentBytes() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// A photo-like page: a sky-to-ground gradient, soft discs and a band of text,
// with some grain, so that it compresses as a real page does.
QImage PagePicture(int n) {
  QImage picture(800, 600, QImage::Format_RGB32);
  QRandomGenerator random(static_cast<quint32>(n * 7919 + 13));
  QPainter p(&picture);
  QLinearGradient sky(0, 0, 0, 600);
  sky.setColorAt(0, QColor::fromHsv((n * 23) % 360, 90, 240));
  sky.setColorAt(1, QColor::fromHsv((n * 23 + 120) % 360, 140, 150));
  p.fillRect(picture.rect(), sky);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 14; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(random.bounded(360), 80 + random.bounded(150), 120 + random.bounded(130),
                               120 + random.bounded(135)));
    p.drawEllipse(QPointF(random.bounded(800), random.bounded(600)), 30 + random.bounded(140),
                  30 + random.bounded(110));
  }
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(36);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(40, 480, 720, 80), Qt::AlignCenter, QStringLiteral("宝宝的日记 第%1页").arg(n + 1));
  p.end();
  for (int y = 0; y < 600; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < 800; ++x) {
      const int grain = static_cast<int>(random.bounded(17)) - 8;
      const QRgb c = line[x];
      line[x] = qRgb(std::clamp(qRed(c) + grain, 0, 255), std::clamp(qGreen(c) + grain, 0, 255),
                     std::clamp(qBlue(c) + grain, 0, 255));
    }
  }
  return picture;
}

// The month's diaries: index rows through the store and their thumbnails.
bool WriteDiaries(CDiaryStore& store, int count, std::vector<std::string>& thumbs) {
  for (int i = 0; i < count; ++i) {
    DiaryIndexRecord record;
    const int perDay = (count + 29) / 30;
    record.SerialNumber = LocalSerial(kYear, kMonth, 1 + i / perDay, 8 + (i % perDay) % 14, (i * 7) % 60);
    record.Time = record.SerialNumber;
    record.DiaryName = L"五月的日记 第" + std::to_wstring(i + 1) + L"篇：一起去公园放风筝";
    record.DiaryHintContent = L"去公园放风筝";
    record.Weather = i % 6;
    if (store.m_pDiaryDB->AddDiary(record, &store.m_strSubFolder) != 0) return false;
    const std::string path = platform::NativePath(store.ThumbnailPath(record.SerialNumber));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (!PagePicture(i).save(QString::fromStdString(path), "JPEG", 85)) return false;
    thumbs.push_back(path);
  }
  return true;
}

// A stand-in for the manage page: the skinned owner whose memory DC the list
// takes its background from.
class CBenchHost : public CWnd {
 public:
  CDC memDC;
  CBitmap memBitmap;

  BOOL Make(int width, int height) {
    if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"MyOvelle", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                  nullptr, nullptr))
      return FALSE;
    CClientDC dc(this);
    memDC.CreateCompatibleDC(&dc);
    memBitmap.CreateCompatibleBitmap(&dc, width, height);
    memDC.SelectObject(&memBitmap);
    memDC.FillSolidRect(0, 0, width, height, RGB(0xE9, 0xD8, 0xC4));
    return TRUE;
  }
  static CDC* BkDC(CWnd* owner) {
    auto* host = dynamic_cast<CBenchHost*>(owner);
    return host ? &host->memDC : nullptr;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ERASEBKGND) return TRUE;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The list, counting the paints it runs.
class CBenchList : public CStoryThumbView {
 public:
  using CStoryThumbView::CStoryThumbView;
  int paints = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) ++paints;
    return CStoryThumbView::WindowProc(message, wParam, lParam);
  }
};

// What the manage page does with a chosen month: the month's rows (ascending),
// one item each with its thumbnail put straight into the list, the count,
// the scroll bar, and the paint that shows them.
int FillMonth(CBenchList& list, CDiaryStore& store) {
  list.ClearItems();
  const int from = LocalSerial(kYear, kMonth, 1, 0, 0);
  const int to = LocalSerial(kYear, kMonth + 1, 1, 0, 0) - 1;
  std::vector<DiaryIndexRecord> rows;
  store.m_pDiaryDB->QueryDiaries(&rows, from, to, 0, 0, nullptr, &store.m_strSubFolder);
  for (const DiaryIndexRecord& row : rows) {
    auto* item = new ThumbItem;
    item->record = row;
    item->pThumb = store.LoadThumbnail(row.SerialNumber);
    list.m_vecItems.push_back(item);
    ++list.m_nItemCount;
  }
  list.m_bSearch = FALSE;
  list.UpdateScrollBar();
  list.Invalidate(FALSE);
  list.UpdateWindow();
  return static_cast<int>(rows.size());
}

// ---- the baseline -------------------------------------------------------------------------------

struct DirectItem {
  QImage thumb;
  QString date;
  QString name;
};

struct DirectGrid {
  std::vector<DirectItem> items;
  QImage frame;  // the cell frame picture
  QImage hover;  // the hovered cell's frame
  QFont font;
  QFont heading;
};

void ReadDirect(DirectGrid& grid, const std::vector<std::string>& files, const std::vector<DiaryIndexRecord>& rows) {
  for (size_t i = 0; i < files.size(); ++i) {
    QImageReader reader(QString::fromStdString(files[i]));
    QImage picture = reader.read();
    DirectItem item;
    if (!picture.isNull())
      item.thumb = picture.scaled(kThumbW, kThumbH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::time_t when = rows[i].SerialNumber;
    std::tm local = {};
    localtime_r(&when, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    item.date = QString::fromLatin1(text);
    item.name = QString::fromStdWString(rows[i].DiaryName);
    grid.items.push_back(std::move(item));
  }
}

// One frame of the grid at a scroll position, the hovered item drawn with
// its own frame.
void PaintDirect(QPainter& p, const QSize& size, const QImage& background, const DirectGrid& grid, int scroll,
                 int hovered) {
  p.drawImage(0, 0, background);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(grid.heading);
  p.setPen(QColor(255, 0, 0));
  p.drawText(QRect(5, -scroll, size.width(), 35), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral(" ● 本月共有  %1  篇日记").arg(grid.items.size()));
  const int w = grid.frame.width();
  const int gap = (size.width() - 4 * w) / 5;
  const int row = std::abs((35 - scroll) / 200);
  const int y0 = 35 - scroll + 200 * row;
  const int first = 4 * row;
  p.setFont(grid.font);
  p.setPen(Qt::black);
  const QFontMetrics metrics(grid.font);
  for (int k = first; k < static_cast<int>(grid.items.size()); ++k) {
    const int left = gap + (w + gap) * (k % 4);
    const int top = y0 + 200 * ((k - first) / 4);
    if (top > size.height()) break;
    const DirectItem& item = grid.items[k];
    p.drawImage(left, top, k == hovered ? grid.hover : grid.frame);
    if (!item.thumb.isNull()) p.drawImage(left + 17, top + 17, item.thumb);
    p.drawText(QRect(left + 10, top + 135, w, 16), Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(item.date, Qt::ElideRight, w));
    p.drawText(QRect(left + 10, top + 151, w - 20, 34), Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(item.name, Qt::ElideRight, w - 20));
  }
}

// The baseline's window: a plain widget that paints the grid in its paint
// event, shown as the list is, so that both pay for getting a frame on screen.
class DirectView : public QWidget {
 public:
  DirectView(const DirectGrid& grid, const QImage& background) : grid_(grid), background_(background) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  int scroll = 0;
  int hovered = -1;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    PaintDirect(p, size(), background_, grid_, scroll, hovered);
  }

 private:
  const DirectGrid& grid_;
  const QImage& background_;
};

POINT CellCentre(const ThumbItem* item) {
  return POINT{(item->rc.left + item->rc.right) / 2, (item->rc.top + item->rc.bottom) / 2 - 40};
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(4, std::atoi(argv[1])) : 300;
  const std::string work = MakeWorkFolder();
  if (work.empty()) {
    std::fprintf(stderr, "diary_list_bench: no work folder\n");
    return 1;
  }
  // Nothing the program writes may land outside the work folder.
  setenv("HOME", work.c_str(), 1);
  setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (work + "/cache").c_str(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The program folder with the layouts, strings and skin: the build's bin/,
  // next to this program's tests/.
  std::string bin = platform::ProgramFolder();
  if (const char* installed = std::getenv("OVELLE_TEST_PROGRAM_FOLDER")) {
    bin = installed;
  } else {
    const size_t tests = bin.rfind("/tests/");
    if (tests != std::string::npos && tests + 7 == bin.size()) bin = bin.substr(0, tests) + "/bin/";
  }
  if (!bin.empty() && bin.back() != '/') bin += '/';
  platform::SetProgramFolder(bin);
  kit::EnsureApplication();
  ovelle::RegisterProgramResources();
  THREAD::CreateProcessLock();
  CAppConfig config;
  config.m_strUIStyle = L"Classic";
  CAppConfig::SetCurrent(&config);

  const std::string folder = work + "/person";
  std::filesystem::create_directories(folder);
  int code = 1;
  {
    CPerson person(platform::FromNativePath(folder + "/"));
    CPerson::SetCurrent(&person);
    void* object = nullptr;
    CDiaryStore* store = nullptr;
    if (SUCCEEDED(person.GetDBObject(&object, kDiaryStore))) store = static_cast<CDiaryStore*>(object);
    std::vector<std::string> thumbs;
    if (!store || !store->m_pDiaryDB || !WriteDiaries(*store, count, thumbs)) {
      std::fprintf(stderr, "diary_list_bench: the diaries could not be written\n");
      CPerson::SetCurrent(nullptr);
      std::filesystem::remove_all(work);
      return 1;
    }
    std::vector<DiaryIndexRecord> rows;
    store->m_pDiaryDB->QueryDiaries(&rows, 0, 0, 0, 0, nullptr, &store->m_strSubFolder);
    std::uintmax_t bytes = 0;
    for (const std::string& t : thumbs) bytes += std::filesystem::file_size(t);

    CBenchHost host;
    host.Make(kListW + 16, kListH + 16);
    CBenchList list(&CBenchHost::BkDC);
    if (list.LoadLayout(GetProfile(GetProfileMap(), L"DiaryModule.xml")) != 0 ||
        !list.Create(nullptr, L"Thumbview", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(8, 8, 8 + kListW, 8 + kListH),
                     &host, 10760) ||
        list.m_vecToolCells.empty() || list.m_listPhoto.size() < 3) {
      std::fprintf(stderr, "diary_list_bench: the list could not be made (layout DiaryModule.xml in %s)\n",
                   bin.c_str());
      CPerson::SetCurrent(nullptr);
      std::filesystem::remove_all(work);
      return 1;
    }
    list.SetDiaryStore(store);
    kit::RunUntilIdle(200);
    // One fill first warms up the fonts, the codecs and the skin.
    FillMonth(list, *store);
    list.ClearItems();
    list.UpdateScrollBar();
    list.Invalidate(FALSE);
    list.UpdateWindow();
    kit::RunUntilIdle(100);

    // ---- the list ----
    // Each measure is the fastest of a few rounds, so that a busy machine
    // disturbs it less; the memory is that of the first fill.
    QElapsedTimer clock;
    qint64 fillNs = 0;
    double held = 0.0;
    int filled = 0;
    for (int round = 0; round < kFillRounds; ++round) {
      list.ClearItems();
      list.UpdateScrollBar();
      list.Invalidate(FALSE);
      list.UpdateWindow();
      kit::RunUntilIdle(100);
      const double before = ResidentBytes();
      clock.restart();
      filled = FillMonth(list, *store);
      const qint64 ns = clock.nsecsElapsed();
      fillNs = round ? std::min(fillNs, ns) : ns;
      kit::RunUntilIdle(100);
      if (round == 0) held = ResidentBytes() - before;
    }

    // Hover: each move to another visible cell, with the paints it causes.
    std::vector<POINT> cells;
    for (int k = list.m_nCurIndex; k >= 0 && k <= list.m_nLastVisible; ++k) {
      const RECT& rc = list.m_vecItems[k]->rc;
      if (rc.bottom <= kListH) cells.push_back(CellCentre(list.m_vecItems[k]));
    }
    if (cells.size() < 2) {
      std::fprintf(stderr, "diary_list_bench: the grid shows fewer than two whole cells\n");
      CPerson::SetCurrent(nullptr);
      std::filesystem::remove_all(work);
      return 1;
    }
    qint64 hoverNs = 0;
    int hoverPaints = 0, hovered = 0;
    for (int round = 0; round < kRounds; ++round) {
      const int paints = list.paints;
      hovered = 0;
      clock.restart();
      for (int i = 0; i < kHovers; ++i) {
        const POINT pt = cells[(i * 5) % cells.size()];
        list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        list.UpdateWindow();
        hovered += list.m_pHoverItem != nullptr;
      }
      const qint64 ns = clock.nsecsElapsed();
      hoverNs = round ? std::min(hoverNs, ns) : ns;
      hoverPaints = list.paints - paints;
    }
    list.SendMessage(WM_MOUSELEAVE, 0, 0);
    list.UpdateWindow();

    // Scrolling to the end line by line, from the top each round.
    std::vector<int> positions;
    qint64 scrollNs = 0;
    int scrollPaints = 0;
    for (int round = 0; round < kRounds; ++round) {
      for (int guard = 0; guard < 10000 && list.m_nScrollPos > 0; ++guard)
        list.SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
      list.UpdateWindow();
      kit::RunUntilIdle(50);
      std::vector<int> steps;
      const int paints = list.paints;
      clock.restart();
      for (int guard = 0; guard < 10000; ++guard) {
        const int at = list.m_nScrollPos;
        list.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        list.UpdateWindow();
        if (list.m_nScrollPos == at) break;
        steps.push_back(list.m_nScrollPos);
      }
      const qint64 ns = clock.nsecsElapsed();
      scrollNs = round ? std::min(scrollNs, ns) : ns;
      scrollPaints = list.paints - paints;
      positions = steps;
    }
    const int lines = static_cast<int>(positions.size());
    // DIARY_LIST_BENCH_CAPTURE=<file.png> keeps a picture of the list at its end.
    if (const char* capture = std::getenv("DIARY_LIST_BENCH_CAPTURE")) {
      list.Invalidate(FALSE);
      list.UpdateWindow();
      kit::RunUntilIdle(100);
      kit::SavePng(host.GetSafeHwnd(), QString::fromLocal8Bit(capture));
    }
    const int scrollEnd = list.m_nScrollPos;
    list.ClearItems();
    list.DestroyWindow();
    host.DestroyWindow();
    kit::RunUntilIdle(100);

    // ---- the baseline ----
    std::wstring skin;
    config.GetSkinFolder(skin);
    DirectGrid grid;
    grid.frame = QImage(QString::fromStdString(platform::NativePath(skin + L"DiaryList\\ThumbCell.png")))
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    grid.hover = QImage(QString::fromStdString(platform::NativePath(skin + L"DiaryList\\ThumbCellHover.png")))
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (grid.frame.isNull()) grid.frame = QImage(177, 190, QImage::Format_ARGB32_Premultiplied);
    if (grid.hover.isNull()) grid.hover = grid.frame;
    grid.font = QFont(QStringLiteral("宋体"));
    grid.font.setPixelSize(14);
    grid.heading = QFont(QStringLiteral("宋体"));
    grid.heading.setPixelSize(20);
    QImage background(kListW, kListH, QImage::Format_ARGB32_Premultiplied);
    background.fill(QColor(0xE9, 0xD8, 0xC4));
    DirectView view(grid, background);
    view.setGeometry(8, 8, kListW, kListH);
    view.show();
    ReadDirect(grid, std::vector<std::string>(thumbs.begin(), thumbs.begin() + 4), rows);
    view.repaint();
    kit::RunUntilIdle(100);
    qint64 directFillNs = 0;
    double directHeld = 0.0;
    for (int round = 0; round < kFillRounds; ++round) {
      grid.items.clear();
      view.repaint();
      kit::RunUntilIdle(100);
      const double before = ResidentBytes();
      clock.restart();
      ReadDirect(grid, thumbs, rows);
      view.repaint();
      const qint64 ns = clock.nsecsElapsed();
      directFillNs = round ? std::min(directFillNs, ns) : ns;
      if (round == 0) directHeld = ResidentBytes() - before;
    }
    qint64 directHoverNs = 0, directScrollNs = 0;
    for (int round = 0; round < kRounds; ++round) {
      clock.restart();
      for (int i = 0; i < kHovers; ++i) {
        view.hovered = static_cast<int>((i * 5) % cells.size());
        view.repaint();
      }
      const qint64 ns = clock.nsecsElapsed();
      directHoverNs = round ? std::min(directHoverNs, ns) : ns;
    }
    view.hovered = -1;
    for (int round = 0; round < kRounds; ++round) {
      view.scroll = 0;
      view.repaint();
      clock.restart();
      for (int pos : positions) {
        view.scroll = pos;
        view.repaint();
      }
      const qint64 ns = clock.nsecsElapsed();
      directScrollNs = round ? std::min(directScrollNs, ns) : ns;
    }
    view.hide();

    // ---- the figures ----
    const double fillMs = fillNs / 1e6, directFillMs = directFillNs / 1e6;
    const double hoverMs = hoverNs / 1e6 / kHovers, directHoverMs = directHoverNs / 1e6 / kHovers;
    const double hoverPaintMs = hoverPaints ? hoverNs / 1e6 / hoverPaints : 0.0;
    const double scrollMs = lines ? scrollNs / 1e6 / lines : 0.0;
    const double directScrollMs = lines ? directScrollNs / 1e6 / lines : 0.0;
    const double mb = 1024.0 * 1024.0;
    std::printf("a month of %d diaries with 800 x 600 thumbnails (%.1f MB of JPEG); the list %d x %d\n", filled,
                bytes / mb, kListW, kListH);
    std::printf("%-34s %10s %10s %8s\n", "", "list", "baseline", "ratio");
    std::printf("%-34s %8.1f ms %8.1f ms %7.2fx\n", "fill to first paint", fillMs, directFillMs,
                fillMs / directFillMs);
    std::printf("%-34s %8.2f ms %8.2f ms %7.2fx\n", "hover move and its paints (each)", hoverMs, directHoverMs,
                hoverMs / directHoverMs);
    std::printf("%-34s %8.2f ms\n", "  per paint run", hoverPaintMs);
    std::printf("%-34s %8.2f ms %8.2f ms %7.2fx\n", "scroll line and its paint (each)", scrollMs, directScrollMs,
                directScrollMs > 0 ? scrollMs / directScrollMs : 0.0);
    std::printf("%-34s %8.1f MB %8.1f MB %7.2fx\n", "memory held after filling", held / mb, directHeld / mb,
                directHeld > 0 ? held / directHeld : 0.0);
    std::printf("%-34s %8.1f KB %8.1f KB\n", "  per diary", filled ? held / 1024.0 / filled : 0.0,
                filled ? directHeld / 1024.0 / filled : 0.0);
    std::printf("%d hover moves (%d over an item) ran %d paints; %d scroll lines to %d ran %d paints\n", kHovers,
                hovered, hoverPaints, lines, scrollEnd, scrollPaints);
    std::printf("times: the fastest of %d fills and of %d rounds of hovering and of scrolling\n", kFillRounds, kRounds);
    std::printf("fill time          ours / peer = %.2f×\n", fillMs / directFillMs);
    std::printf("hover time         ours / peer = %.2f×\n", hoverMs / directHoverMs);
    std::printf("scroll time        ours / peer = %.2f×\n", directScrollMs > 0 ? scrollMs / directScrollMs : 0.0);
    std::printf("memory held        ours / peer = %.2f×\n", directHeld > 0 ? held / directHeld : 0.0);
    std::printf("targets: fill and each repaint <= 2.00x, a repaint < 16 ms, memory held <= 1.20x\n");
    const bool met = fillMs <= 2.0 * directFillMs && hoverMs <= 2.0 * directHoverMs &&
                     scrollMs <= 2.0 * directScrollMs && hoverMs < 16.0 && scrollMs < 16.0 && held <= 1.2 * directHeld;
    std::printf("%s\n", met ? "target met" : "target missed");
    code = 0;
    CPerson::SetCurrent(nullptr);
  }
  CAppConfig::SetCurrent(nullptr);
  std::filesystem::remove_all(work);
  return code;
}
