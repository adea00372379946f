// The story export: against a stand-in packing library that records its
// calls, every page is held for the play delay (the first and the last longer
// when the delay is short), every page change brings each frame of its
// transition, the progress runs against the frames to come, the story
// windows' prepare workers are held and the frame ring has slots only while
// the export runs, the music goes to
// the library in UTF-8 and is fed in step with the pictures, entries without
// a picture are passed over and pictures of another size brought to 800 x 600
// in their own shape (a photo fills the frame by its shape, whatever size the
// player drew it at first);
// a cancel, a missing library or export, a failing start and a full disk end
// with the encoder stopped where it was started, the hand-shake given and the
// dialog told. Then the real library writes a story with its music, twice in
// one process, and the files are read back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OutputProbe.h"
#include "ProgramWindowTest.h"
#include "ProgressDialogRun.h"
#include "fakepacker/FakePacker.h"
#include "foundation/AppConfig.h"
#include "foundation/ProgressDlg.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "host/PlugInInterface.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "kernel/Paths.h"
#include "kernel/ProgramFolder.h"
#include "media/PackeMpegThread.h"
#include "media/PreviewStory.h"
#include "media/RingBuf.h"
#include "media/SpecialEffect.h"
#include "testkit/MediaClips.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;
using THREAD::CPackeMpegThread;

constexpr int kModuleId = 10386;
// The transition the tests ask for: the vertical blinds, 861 cheap steps of
// which every 32nd is a frame, none of them a plain picture.
constexpr int kEffect = EFFECT_BLINDS_VERT;
constexpr int kEffectFrames = 26;
constexpr int kMixed = -1;

// The story's pages: a plain colour (0xRRGGBB) at a size; no size, no
// picture. A photo is drawn as the photo module draws one: the photo of that
// size fitted (never enlarged) and centred on black in the size asked.
struct Page {
  int rgb;
  int w = 800, h = 600;
  bool photo = false;
};
constexpr int kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kGrey = 0x808080;

// The module the story list renders its entries with.
class CPagesModule : public IPlugInInterface {
 public:
  void Show(BOOL) override {}
  HRESULT LoadPreviewThumbnail(CPreviewData* entry, WPARAM, LPARAM width, LPARAM height) override {
    asked.push_back({int(width), int(height)});
    const Page& page = pages.at(size_t(entry->m_nItemId));
    if (page.w > 0 && !entry->m_pPageImage) {
      const int w = page.photo ? int(width) : page.w, h = page.photo ? int(height) : page.h;
      const RECT photo = page.photo ? CTools::CalcFitRect(w, h, page.w, page.h) : RECT{0, 0, w, h};
      auto* bitmap = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
      Gdiplus::Graphics g(bitmap);
      g.Clear(Gdiplus::Color(255, 0, 0, 0));
      Gdiplus::SolidBrush brush(
          Gdiplus::Color(255, BYTE(page.rgb >> 16), BYTE(page.rgb >> 8), BYTE(page.rgb)));
      g.FillRectangle(&brush, int(photo.left), int(photo.top), int(photo.right - photo.left),
                      int(photo.bottom - photo.top));
      entry->m_pPageImage = bitmap;
    }
    return S_OK;
  }
  std::vector<Page> pages;
  std::vector<std::pair<int, int>> asked;
};

CPagesModule* g_module = nullptr;
IPlugInInterface* FindPages(int id) { return id == kModuleId ? g_module : nullptr; }
int ChooseWipe(int) { return kEffect; }

// The export's dialog: keeps what the end message carried, then closes.
class CRecordingDlg : public CProgressDlg {
 public:
  CRecordingDlg() : CProgressDlg(TRUE, nullptr) {}
  int doneCount = 0;
  WPARAM doneW = 99;
  LPARAM doneL = 99;

 protected:
  afx_msg LRESULT OnDone(WPARAM wParam, LPARAM lParam) {
    ++doneCount;
    doneW = wParam;
    doneL = lParam;
    EndDialog(IDOK);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingDlg, CProgressDlg)
  ON_MESSAGE(UWM_THREAD_DONE, &CRecordingDlg::OnDone)
END_MESSAGE_MAP()

// What the stand-in library's picture hook does: keep the percentage shown
// when each picture came, and ask for a stop at one picture.
struct Probe {
  CRecordingDlg* dialog = nullptr;
  HANDLE stop = nullptr;
  int stopAt = -1;
  std::vector<int> shown;
  int unheld = 0;  // pictures handed over while no prepare hold lived
};

void OnPicture(FakePackerRecord* record, int index, const unsigned char*) {
  auto* probe = static_cast<Probe*>(record->user);
  probe->shown.push_back(probe->dialog ? probe->dialog->GetProgress() : -1);
  if (!CPreviewStory::PrepareHold::Active()) ++probe->unheld;
  if (index == probe->stopAt) SetEvent(probe->stop);
}

// Runs of equal pictures: (colour or kMixed, count).
std::vector<std::pair<int, int>> Runs(const std::vector<int>& pictures) {
  std::vector<std::pair<int, int>> runs;
  for (int p : pictures) {
    if (runs.empty() || runs.back().first != p)
      runs.push_back({p, 1});
    else
      ++runs.back().second;
  }
  return runs;
}

// Points the program folder elsewhere for its life.
class ProgramFolderScope {
 public:
  explicit ProgramFolderScope(const std::string& folder) : saved_(platform::ProgramFolder()) {
    platform::SetProgramFolder(folder);
  }
  ~ProgramFolderScope() { platform::SetProgramFolder(saved_); }

 private:
  std::string saved_;
};

struct Outcome {
  INT_PTR dialogResult = 0;
  int doneCount = 0;
  WPARAM doneW = 99;
  bool handShake = false;
  int result = -1;
  int error = 0;
  int framesSent = 0;
  int percent = -1;
  bool libraryGone = false;
};

class PackeMpegThreadTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    g_module = &module_;
    previousFind_ = CPreviewDataList::s_pfnFindModule;
    CPreviewDataList::s_pfnFindModule = &FindPages;
    previousChoose_ = CPackeMpegThread::s_pfnChooseEffect;
    CPackeMpegThread::s_pfnChooseEffect = &ChooseWipe;
    frame_ = new CFrameWnd;  // deletes itself when destroyed
    ASSERT_TRUE(frame_->Create(nullptr, L"MyOvelle", WS_POPUP, CRect(0, 0, 200, 100)));
    ASSERT_TRUE(render_.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr));
    target_ = folder_.wpath() + L"story.mpg";
    list_.SetSavePath(CString(target_.c_str()));
    SetDelay(L"3000");
  }
  void TearDown() override {
    list_.Release();
    if (render_.GetSafeHwnd()) render_.DestroyWindow();
    if (::IsWindow(frame_->GetSafeHwnd())) frame_->DestroyWindow();
    kit::RunUntilIdle();
    CPackeMpegThread::s_pfnChooseEffect = previousChoose_;
    CPreviewDataList::s_pfnFindModule = previousFind_;
    g_module = nullptr;
    config_.m_arrMusic.clear();
    ProgramTest::TearDown();
  }

  static void SetDelay(const wchar_t* text) {
    const wchar_t* settings = CTools::GetLocalSettingPath();
    if (GetFileAttributesW(settings) == INVALID_FILE_ATTRIBUTES) CTools::CreateEmptyFile(settings, TRUE);
    ASSERT_TRUE(WritePrivateProfileStringW(L"General", L"PlayDelayTime", text, settings));
  }

  void SetPages(const std::vector<Page>& pages) {
    list_.Clear();
    module_.pages = pages;
    for (size_t i = 0; i < pages.size(); ++i) {
      auto* entry = new CPreviewData;
      entry->m_nModuleId = kModuleId;
      entry->m_nKind = PREVIEW_MODULE_PAGE;
      entry->m_nItemId = int(i);
      list_.m_arrEntries.push_back(entry);
    }
  }

  // One export as the main frame runs it: the thread made with the program
  // folder at `folder`, the record attached to the library it loaded, the
  // pack-mode dialog run until the job ends it.
  Outcome Export(const std::string& folder, FakePackerRecord* record, Probe* probe = nullptr,
                 HANDLE pause = nullptr) {
    Outcome out;
    std::unique_ptr<CPackeMpegThread> thread;
    {
      ProgramFolderScope scope(folder);
      thread = std::make_unique<CPackeMpegThread>(&ring_);
    }
    CRecordingDlg dialog;
    SetBusyLook(dialog, CString(L"export"));
    if (record && thread->m_hPacker) {
      if (probe) {
        probe->dialog = &dialog;
        probe->stop = thread->m_hStopEvent;
        record->user = probe;
        record->onPicture = &OnPicture;
      }
      auto attach = reinterpret_cast<PFN_FakePacker_Attach>(
          reinterpret_cast<void (*)()>(GetProcAddress(thread->m_hPacker, "FakePacker_Attach")));
      EXPECT_NE(attach, nullptr);
      if (attach) attach(record);
    }
    HANDLE sync = CreateEventW(nullptr, TRUE, FALSE, L"SyncProgressDlg");
    thread->m_hSyncDlgEvent = sync;
    dialog.m_bShowCancel = TRUE;
    dialog.m_hStopEvent = thread->m_hStopEvent;
    dialog.m_hFinishedEvent = sync;
    dialog.m_hPauseEvent = pause;
    PackJobParams params;
    params.pProgressDlg = &dialog;
    params.pRenderWnd = &render_;
    params.pMainFrame = frame_;
    params.hPauseEvent = pause;
    params.pStoryList = &list_;
    params.pShownPictures[0] = shown_;
    EXPECT_TRUE(thread->Start(&params));
    out.dialogResult = uitest::RunProgressDialog(dialog, std::chrono::seconds(60));
    thread->Stop();
    kit::RunUntilIdle();
    out.doneCount = dialog.doneCount;
    out.doneW = dialog.doneW;
    out.handShake = WaitForSingleObject(sync, 0) == WAIT_OBJECT_0;
    out.result = thread->m_nResult;
    out.error = thread->m_nError;
    out.framesSent = thread->m_nFramesSent;
    out.percent = dialog.GetProgress();
    {
      ProgramFolderScope scope(folder);
      out.libraryGone = thread->m_hPacker == nullptr && GetModuleHandleW(L"Reelmint.dll") == nullptr;
    }
    thread.reset();
    CloseHandle(sync);
    return out;
  }

  // The percentage shown when each picture came against the frames to come:
  // the pages' budget t0 plus every transition frame delivered so far.
  static void ExpectProgress(const std::vector<int>& pictures, const std::vector<int>& shown, long long t0) {
    ASSERT_EQ(shown.size(), pictures.size());
    long long total = t0;
    for (size_t k = 0; k + 1 < pictures.size(); ++k) {
      if (pictures[k] == kMixed) ++total;
      const long long sent = (long long)k + 1;
      ASSERT_EQ(shown[k + 1], int(std::min<long long>(100 * sent / total, 100))) << "after picture " << k;
    }
  }

  std::string TempNative() const {
    return platform::NativePath(std::wstring(CTools::GetTempMpegPath(CString(target_.c_str())).GetString()));
  }

  testkit::TempDir folder_;
  std::wstring target_;
  CPagesModule module_;
  CPreviewDataList list_;
  const Gdiplus::Image* shown_ = nullptr;  // the story window's picture on screen
  CRingBuf ring_;
  CFrameWnd* frame_ = nullptr;
  CWnd render_;
  CPreviewDataList::FindModuleProc previousFind_ = nullptr;
  CPackeMpegThread::ChooseEffectProc previousChoose_ = nullptr;
};

TEST_F(PackeMpegThreadTest, PagesAreHeldForTheDelayAndJoinedByEveryFrameOfTheirTransitions) {
  struct Case {
    const wchar_t* delay;
    std::vector<Page> pages;
    std::vector<std::pair<int, int>> runs;
    long long t0;  // the frames to come before any transition
  };
  const Case cases[] = {
      // Short budgets: the first and the last page three times as long.
      {L"3000", {{kRed}, {kGreen}, {kBlue}},
       {{kRed, 225}, {kMixed, kEffectFrames}, {kGreen, 75}, {kMixed, kEffectFrames}, {kBlue, 225}}, 375},
      {L"4000", {{kRed}, {kGreen}}, {{kRed, 100}, {kMixed, kEffectFrames}, {kGreen, 100}}, 200},
      // A single page is first and last: three times, and again while short.
      {L"1000", {{kGrey}}, {{kGrey, 225}}, 25},
      // A delay that is not a number, or below a second, counts as a second.
      {L"later", {{kRed}, {kGreen}}, {{kRed, 75}, {kMixed, kEffectFrames}, {kGreen, 75}}, 100},
      {L"400", {{kBlue}}, {{kBlue, 225}}, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << ", " << c.pages.size() << " pages");
    SetDelay(c.delay);
    SetPages(c.pages);
    FakePackerRecord record;
    Probe probe;
    const Outcome out = Export(FAKE_PACKER_FOLDER, &record, &probe);
    EXPECT_EQ(Runs(record.pictures), c.runs);
    ExpectProgress(record.pictures, probe.shown, c.t0);
    EXPECT_EQ(out.percent, 100);
    EXPECT_EQ(out.framesSent, int(record.pictures.size()));
    EXPECT_EQ(out.result, CPackeMpegThread::kPackDone);
    EXPECT_EQ(out.dialogResult, IDOK);
    EXPECT_EQ(out.doneCount, 1);
    EXPECT_EQ(out.doneW, 0u);
    EXPECT_TRUE(out.handShake);
    EXPECT_TRUE(out.libraryGone);
    // One encoding, stopped at its end and nothing after; no music, no decoder.
    EXPECT_EQ(record.starts, 1);
    EXPECT_EQ(record.stops, 1);
    EXPECT_EQ(record.callsBeforeStart, 0);
    EXPECT_EQ(record.callsAfterStop, 0);
    EXPECT_EQ(record.startDecodes, 0);
    EXPECT_EQ(record.audioFrames, 0);
    EXPECT_EQ(ring_.GetFrame(), nullptr);
    // The prepare workers wait for the whole export, and go on after it;
    // the ring's frames go with the export.
    EXPECT_EQ(probe.unheld, 0);
    EXPECT_FALSE(CPreviewStory::PrepareHold::Active());
    EXPECT_FALSE(ring_.HasSlots());
  }
}

TEST_F(PackeMpegThreadTest, FramedPagesLetGoOfTheirPicturesButNotOfTheShownOneNorOfTheThumbnails) {
  // The pages as the story window left them: drawn, each with its thumbnail
  // on the strip, the second on screen.
  SetPages({{kRed}, {kGreen}, {kBlue}});
  std::vector<Gdiplus::Image*> thumbnails;
  for (int i = 0; i < 3; ++i) {
    CPreviewData* entry = list_.GetPageImage(i, nullptr, 800, 600, TRUE);
    ASSERT_TRUE(entry && entry->m_pPageImage);
    entry->m_pThumbnail = new Gdiplus::Bitmap(134, 100, PixelFormat32bppARGB);
    thumbnails.push_back(entry->m_pThumbnail);
  }
  const Gdiplus::Image* shown = list_.GetAt(1)->m_pPageImage;
  shown_ = shown;
  // A second export draws the pages let go of again, and writes the same.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    FakePackerRecord record;
    const Outcome out = Export(FAKE_PACKER_FOLDER, &record);
    EXPECT_EQ(out.result, CPackeMpegThread::kPackDone);
    EXPECT_EQ(Runs(record.pictures), (std::vector<std::pair<int, int>>{{kRed, 225},
                                                                      {kMixed, kEffectFrames},
                                                                      {kGreen, 75},
                                                                      {kMixed, kEffectFrames},
                                                                      {kBlue, 225}}));
    EXPECT_EQ(list_.GetAt(0)->m_pPageImage, nullptr);
    EXPECT_EQ(list_.GetAt(1)->m_pPageImage, shown);
    EXPECT_EQ(list_.GetAt(2)->m_pPageImage, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list_.GetAt(i)->m_pThumbnail, thumbnails[size_t(i)]) << i;
  }
  shown_ = nullptr;
}

TEST_F(PackeMpegThreadTest, MusicGoesToTheLibraryInUtf8AndIsFedWithThePictures) {
  SetDelay(L"1000");
  SetPages({{kRed}});
  const std::wstring songs[] = {folder_.wpath() + L"音乐 songs/一.mp3", folder_.wpath() + L"two.mp3"};
  config_.m_arrMusic = {CString(songs[0].c_str()), CString(songs[1].c_str())};
  FakePackerRecord record;
  const Outcome out = Export(FAKE_PACKER_FOLDER, &record);
  EXPECT_EQ(out.result, CPackeMpegThread::kPackDone);
  ASSERT_EQ(record.audioSources.size(), 2u);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(record.audioSources[size_t(i)], platform::NativePath(songs[i]));
  EXPECT_TRUE(record.sourcesIntactAtStop);
  EXPECT_EQ(record.startDecodes, 1);
  // Decoding is asked again while it consumes input without a frame, and the
  // sound keeps step with the 9 s of pictures.
  EXPECT_EQ(record.decodeCalls, 2 * record.audioFrames);
  EXPECT_NEAR(record.audioFrames, 9.0 * 44100 / 1152, 2.0);
  EXPECT_EQ(record.pictures.size(), 225u);
  EXPECT_EQ(record.callsAfterStop, 0);
}

TEST_F(PackeMpegThreadTest, TheTemporaryFileGetsItsFolderAndAStaleOneGoesFirst) {
  SetDelay(L"1000");
  SetPages({{kGreen}});
  const std::string temp = TempNative();
  const std::string folder = temp.substr(0, temp.rfind('/'));
  std::system(("rm -rf '" + folder + "'").c_str());
  FakePackerRecord first;
  EXPECT_EQ(Export(FAKE_PACKER_FOLDER, &first).result, CPackeMpegThread::kPackDone);
  EXPECT_STREQ(first.startPath, temp.c_str());
  struct stat st {};
  EXPECT_TRUE(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << folder;

  std::ofstream(temp) << "left over";
  FakePackerRecord second;
  EXPECT_EQ(Export(FAKE_PACKER_FOLDER, &second).result, CPackeMpegThread::kPackDone);
  EXPECT_EQ(second.starts, 1);
  EXPECT_FALSE(second.staleFileAtStart);
}

TEST_F(PackeMpegThreadTest, EntriesWithoutAPictureArePassedOverAndOtherSizesBroughtTo800x600) {
  SetDelay(L"1000");
  SetPages({{kGrey, 0, 0}, {kRed}, {kGreen, 0, 0}, {kBlue, 640, 480}, {kGrey, 0, 0}});
  FakePackerRecord record;
  const Outcome out = Export(FAKE_PACKER_FOLDER, &record);
  EXPECT_EQ(out.result, CPackeMpegThread::kPackDone);
  EXPECT_EQ(Runs(record.pictures),
            (std::vector<std::pair<int, int>>{{kRed, 75}, {kMixed, kEffectFrames}, {kBlue, 75}}));
  for (const auto& size : module_.asked) EXPECT_EQ(size, std::make_pair(800, 600));
}

// Keeps the first picture of an export (record->user: a byte vector).
void KeepFirstPicture(FakePackerRecord* record, int index, const unsigned char* bgr) {
  if (index == 0) static_cast<std::vector<unsigned char>*>(record->user)->assign(bgr, bgr + kRingFrameBytes);
}

// Where a colour lies on a frame: its first and last column along the
// middle row, its first and last row along the middle column (-1: nowhere).
RECT ExtentOf(const std::vector<unsigned char>& bgr, int rgb) {
  auto is = [&](int x, int y) {
    const unsigned char* px = &bgr[(size_t(y) * kRingFrameWidth + size_t(x)) * 3];
    return std::abs(px[2] - (rgb >> 16 & 0xFF)) < 40 && std::abs(px[1] - (rgb >> 8 & 0xFF)) < 40 &&
           std::abs(px[0] - (rgb & 0xFF)) < 40;
  };
  RECT e = {-1, -1, -1, -1};
  for (int x = 0; x < kRingFrameWidth; ++x)
    if (is(x, kRingFrameHeight / 2)) {
      if (e.left < 0) e.left = x;
      e.right = x + 1;
    }
  for (int y = 0; y < kRingFrameHeight; ++y)
    if (is(kRingFrameWidth / 2, y)) {
      if (e.top < 0) e.top = y;
      e.bottom = y + 1;
    }
  return e;
}

TEST_F(PackeMpegThreadTest, PhotosFillTheFrameByTheirShapeWhateverSizeThePlayerDrewThemAt) {
  SetDelay(L"1000");
  struct Case {
    const char* what;
    int w, h;          // the photo
    int shownW, shownH;  // the size the player drew the entry at first (0: not drawn)
    RECT expected;     // where the photo stands in the frame
    bool onStrip = false;  // the entry has its thumbnail on the strip and is not on screen
  };
  const Case cases[] = {
      {"4:3, drawn before for a wide play area", 1600, 1200, 936, 596, {0, 0, 800, 600}},
      {"4:3, drawn before for the player's page", 1600, 1200, 795, 596, {0, 0, 800, 600}},
      {"4:3, not drawn before", 2048, 1536, 0, 0, {0, 0, 800, 600}},
      {"3:4", 1200, 1600, 936, 596, {175, 0, 625, 600}},
      {"16:9", 1920, 1080, 795, 596, {0, 75, 800, 525}},
      // The player's picture is let go of before the page is drawn again.
      {"4:3 on the strip", 1600, 1200, 795, 596, {0, 0, 800, 600}, true},
      {"3:4 on the strip", 1200, 1600, 936, 596, {175, 0, 625, 600}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPages({{kRed, c.w, c.h, true}});
    if (c.shownW > 0) {
      // As the story player renders its entries, at its own size.
      CPreviewData* entry = list_.GetPageImage(0, nullptr, c.shownW, c.shownH, FALSE);
      ASSERT_NE(entry, nullptr);
      ASSERT_NE(entry->m_pPageImage, nullptr);
      if (c.onStrip) entry->m_pThumbnail = new Gdiplus::Bitmap(134, 100, PixelFormat32bppARGB);
    }
    const Gdiplus::Image* thumbnail = list_.GetAt(0)->m_pThumbnail;
    FakePackerRecord record;
    std::vector<unsigned char> first;
    record.user = &first;
    record.onPicture = &KeepFirstPicture;
    ASSERT_EQ(Export(FAKE_PACKER_FOLDER, &record).result, CPackeMpegThread::kPackDone);
    ASSERT_EQ(first.size(), kRingFrameBytes);
    // One page: every frame is the same picture, handed over once and kept
    // by the library for the others.
    ASSERT_EQ(Runs(record.pictures).size(), 1u);
    EXPECT_EQ(record.keptPictures, int(record.pictures.size()) - 1);
    const bool fills = c.expected.left == 0 && c.expected.top == 0 && c.expected.right == kRingFrameWidth &&
                       c.expected.bottom == kRingFrameHeight;
    if (fills) {
      EXPECT_EQ(record.pictures.front(), kRed) << "black columns or rows in the frame";
    }
    const RECT e = ExtentOf(first, kRed);
    EXPECT_NEAR(e.left, c.expected.left, 1);
    EXPECT_NEAR(e.right, c.expected.right, 1);
    EXPECT_NEAR(e.top, c.expected.top, 1);
    EXPECT_NEAR(e.bottom, c.expected.bottom, 1);
    // Around a photo of another shape the story's black.
    const RECT black = ExtentOf(first, 0x000000);
    if (c.expected.left > 0) {
      EXPECT_EQ(black.left, 0);
      EXPECT_EQ(black.right, kRingFrameWidth);
    }
    if (c.expected.top > 0) {
      EXPECT_EQ(black.top, 0);
      EXPECT_EQ(black.bottom, kRingFrameHeight);
    }
    // The player's own picture stays as it was drawn, unless the strip
    // has the page's thumbnail: then the export lets go of it.
    EXPECT_EQ(list_.GetAt(0)->m_pThumbnail, thumbnail);
    if (c.onStrip) {
      EXPECT_EQ(list_.GetAt(0)->m_pPageImage, nullptr);
    } else if (c.shownW > 0) {
      EXPECT_EQ(int(list_.GetAt(0)->m_pPageImage->GetWidth()), c.shownW);
      EXPECT_EQ(int(list_.GetAt(0)->m_pPageImage->GetHeight()), c.shownH);
    }
  }
}

TEST_F(PackeMpegThreadTest, ACancelStopsTheEncoderWhereItIsAndCompletesTheHandShake) {
  // On the first page, and in the middle of the first transition.
  for (int stopAt : {100, 225 + kEffectFrames / 2}) {
    SCOPED_TRACE(stopAt);
    SetPages({{kRed}, {kGreen}, {kBlue}});
    FakePackerRecord record;
    Probe probe;
    probe.stopAt = stopAt;
    const Outcome out = Export(FAKE_PACKER_FOLDER, &record, &probe);
    EXPECT_EQ(record.pictures.size(), size_t(stopAt + 1));
    EXPECT_EQ(out.result, CPackeMpegThread::kPackCancelled);
    EXPECT_EQ(out.doneCount, 1);
    EXPECT_EQ(out.doneW, 1u);
    EXPECT_TRUE(out.handShake);
    EXPECT_TRUE(out.libraryGone);
    EXPECT_EQ(record.stops, 1);
    EXPECT_EQ(record.callsAfterStop, 0);
    // No frame of the stopped transition is left for the next export.
    EXPECT_EQ(ring_.GetFrame(), nullptr);
  }
}

TEST_F(PackeMpegThreadTest, AnEndWhileTheCancelQuestionIsOpenWaitsForTheAnswer) {
  SetDelay(L"1000");
  SetPages({{kRed}});
  HANDLE pause = CreateEventW(nullptr, TRUE, FALSE, L"PausePackage");  // the question is open
  FakePackerRecord record;
  Probe probe;
  std::atomic<int> doneWhileAsking{-1};
  std::thread answer([&] {
    // Once the encoder has stopped, the end waits until the answer comes.
    while (!static_cast<volatile int&>(record.stops)) Sleep(5);
    Sleep(50);
    doneWhileAsking = static_cast<volatile int&>(probe.dialog->doneCount);
    SetEvent(pause);
  });
  const Outcome out = Export(FAKE_PACKER_FOLDER, &record, &probe, pause);
  answer.join();
  EXPECT_EQ(doneWhileAsking, 0);
  EXPECT_EQ(out.result, CPackeMpegThread::kPackDone);
  EXPECT_EQ(out.doneCount, 1);
  EXPECT_EQ(out.doneW, 0u);
  CloseHandle(pause);
}

TEST_F(PackeMpegThreadTest, FailuresEndWithTheirReasonTheHandShakeAndTheEndMessage) {
  testkit::TempDir empty;
  struct Case {
    const char* name;
    std::string folder;
    std::vector<Page> pages;
    int startResult, failAfter;
    int result, error;
    int starts, stops, pictures;
  };
  const Case cases[] = {
      {"no library", empty.path() + "/", {{kRed}}, 0, 0, CPackeMpegThread::kPackNoLibrary, int(ERROR_MOD_NOT_FOUND),
       0, 0, 0},
      {"an export missing", FAKE_PACKER_PARTIAL_FOLDER, {{kRed}}, 0, 0, CPackeMpegThread::kPackNoLibrary,
       int(ERROR_PROC_NOT_FOUND), 0, 0, 0},
      {"start refused", FAKE_PACKER_FOLDER, {{kRed}}, -5, 0, CPackeMpegThread::kPackStartFailed, -5, 1, 0, 0},
      {"disk full", FAKE_PACKER_FOLDER, {{kRed}, {kGreen}}, 0, 50, CPackeMpegThread::kPackWriteFailed, int(ERROR_DISK_FULL), 1, 1, 50},
      {"no picture", FAKE_PACKER_FOLDER, {{kRed, 0, 0}}, 0, 0, CPackeMpegThread::kPackNothingToExport, 0, 1, 1, 0},
      {"empty story", FAKE_PACKER_FOLDER, {}, 0, 0, CPackeMpegThread::kPackNothingToExport, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPages(c.pages);
    FakePackerRecord record;
    record.startResult = c.startResult;
    record.failAfterPictures = c.failAfter;
    const Outcome out = Export(c.folder, &record);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.error, c.error);
    EXPECT_EQ(out.doneCount, 1);
    EXPECT_EQ(out.doneW, 0u);
    EXPECT_TRUE(out.handShake);
    EXPECT_TRUE(out.libraryGone);
    EXPECT_EQ(record.starts, c.starts);
    EXPECT_EQ(record.stops, c.stops);
    EXPECT_EQ(int(record.pictures.size()), c.pictures);
    // Nothing but AVEncodeStart before a good start, nothing after the stop.
    EXPECT_EQ(record.callsBeforeStart, 0);
    EXPECT_EQ(record.callsAfterStop, 0);
  }
}

TEST_F(PackeMpegThreadTest, TheRealLibraryWritesTheStoryWithItsMusicTwiceInOneProcess) {
  const std::string songs = folder_.path() + "/音乐";
  std::system(("mkdir -p '" + songs + "'").c_str());
  const std::string song =
      testkit::MakeClip(songs, "song.mp3", "-f lavfi -i sine=frequency=440:duration=3", "-c:a libmp3lame");
  SetDelay(L"1000");
  struct Run {
    std::vector<Page> pages;
    bool music;
    int pictures;
    int firstLuma;  // of the first page, studio range: red 81, blue 41 (16 + 219 (0.299 R + 0.587 G + 0.114 B))
  };
  const Run runs[] = {{{{kRed}, {kBlue}}, true, 75 + kEffectFrames + 75, 81},
                      {{{kBlue}, {kRed}}, false, 75 + kEffectFrames + 75, 41}};
  int n = 0;
  for (const Run& run : runs) {
    SCOPED_TRACE(n);
    SetPages(run.pages);
    config_.m_arrMusic.clear();
    if (run.music) config_.m_arrMusic.push_back(CString(platform::FromNativePath(song).c_str()));
    const Outcome out = Export(std::string(platform::ProgramFolder()), nullptr);
    ASSERT_EQ(out.result, CPackeMpegThread::kPackDone);
    EXPECT_EQ(out.framesSent, run.pictures);
    EXPECT_TRUE(out.libraryGone);
    const std::string copy = folder_.path() + "/story " + std::to_string(++n) + ".mpg";
    std::error_code failed;
    std::filesystem::copy_file(TempNative(), copy, std::filesystem::copy_options::overwrite_existing, failed);
    ASSERT_FALSE(failed) << failed.message();

    const ProbedFile file = ProbeOutput(copy);
    ASSERT_TRUE(file.opened);
    const ProbedStream* video = nullptr;
    const ProbedStream* audio = nullptr;
    for (const ProbedStream& s : file.streams) {
      if (s.type == AVMEDIA_TYPE_VIDEO) video = &s;
      if (s.type == AVMEDIA_TYPE_AUDIO) audio = &s;
    }
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(video->width, 800);
    EXPECT_EQ(video->height, 600);
    EXPECT_NEAR(video->frames, run.pictures, 2);
    ASSERT_EQ(file.y.size(), 800u * 600u);
    EXPECT_NEAR(file.y[300 * 800 + 400], run.firstLuma, 6);
    // The sound track runs as long as the pictures; with music it is heard.
    EXPECT_NEAR(double(audio->samples) / 44100.0, run.pictures / 25.0, 0.5);
    if (run.music) {
      EXPECT_GT(file.audioRms, 100.0);
    }
  }
}

}  // namespace
