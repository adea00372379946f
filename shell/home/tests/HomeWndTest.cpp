// The person's card: its profile lines, its photo (stored or the default of
// the person's sex), its refresh, the today's-diary button, the photo click
// and the write of a new photo when the card is torn down.
#include "HomeFixture.h"
#include "foundation/ImageButton.h"
#include "gdiplus/GdiPlus.h"
#include "host/PlugInInterface.h"
#include "media/ImgClipDlg.h"
#include "shell/HomeWnd.h"
#include "user/CommDlg.h"

namespace hometest {
namespace {

// Drives a real card window over the recording host and checks the result in its fields, in
// captured pixels, in the requests the host receives and in the profile read back from disk. A
// test first makes the current person, then opens the card on it, acts by click or message, and
// closes the card before that person goes. Two helpers stand in for the user: one replaces the
// file dialog, the other waits for the crop dialog and answers it. Photo tests depend on that
// order, because closing the card is what stores a changed photo. The rectangle is 236 × 520,
// inside the 1216 × 700 host.
const RECT kCardRect = {962, 68, 962 + 236, 68 + 520};

// The file dialog's stand-in while it lives: it answers with one path, or
// cancels for an empty one, and keeps what it was asked.
class PictureChooser {
 public:
  // Installs the runner and clears the counters, so asked and request describe only what happened
  // since this chooser was made. The state is shared by all choosers, so a second one alive at the
  // same time would overwrite the first one's answer.
  explicit PictureChooser(std::wstring path) {
    choice = std::move(path);
    asked = 0;
    request = {};
    previous_ = platform::SetFileDialogRunner(&Run);
  }
  // Puts the earlier runner back. Choosers that overlap must therefore end in reverse order, or a
  // stale runner would stay installed.
  ~PictureChooser() { platform::SetFileDialogRunner(previous_); }
  // A copy would restore the runner when it died, while the first chooser still counted on being
  // asked.
  PictureChooser(const PictureChooser&) = delete;
  PictureChooser& operator=(const PictureChooser&) = delete;

  // Static because Run is a static function with no object to read from. The values outlive the
  // chooser until the next one resets them.
  static inline std::wstring choice;
  static inline int asked = 0;
  static inline platform::FileDialogRequest request;

 private:
  // Counts and records the request before deciding, so a cancelled dialog is still seen as asked.
  // With an empty choice it returns false and leaves the result untouched.
  static bool Run(const platform::FileDialogRequest& r, platform::FileDialogResult* result) {
    ++asked;
    request = r;
    if (choice.empty()) return false;
    result->paths = {choice};
    return true;
  }
  platform::FileDialogRunner previous_ = nullptr;
};

// Runs action; the crop dialog, when it comes up meanwhile, is handed to
// answer once (which ends it).
void AnswerCrop(const std::function<void(CImgClipDlg*)>& answer, const std::function<void()>& action) {
  // Shared rather than local, because a timer queued here can still fire after AnswerCrop has
  // returned and must find valid flags.
  struct State {
    bool running = true;
    bool answered = false;
  };
  auto state = std::make_shared<State>();
  // The poll re-arms itself, so it needs a handle to itself. It holds only a weak one: a strong
  // capture would form a cycle that never frees the function.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [state, answer, weak = std::weak_ptr<std::function<void()>>(poll)] {
    // Stops the chain once the action is over or the dialog has been answered, so a late timer
    // can't call into a test whose locals are gone.
    if (!state->running || state->answered) return;
    CImgClipDlg* found = nullptr;
    ::EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
          // FromHandlePermanent gives only windows that already have a CWnd object, and the cast
          // drops those of other classes. The dialog must also be visible and have its canvas,
          // since answer works on m_pClipWnd.
          if (auto* dlg = dynamic_cast<CImgClipDlg*>(CWnd::FromHandlePermanent(hwnd)))
            if (::IsWindowVisible(hwnd) && dlg->m_pClipWnd) *reinterpret_cast<CImgClipDlg**>(lParam) = dlg;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found) {
      // Set before the call, so the dialog is not handed over twice even if answer runs events.
      // Returning without a new timer ends the polling.
      state->answered = true;
      answer(found);
      return;
    }
    // Tries again in 15 ms while no dialog is up. The lock fails once AnswerCrop has returned,
    // which also ends the chain.
    if (auto again = weak.lock()) QTimer::singleShot(15, *again);
  };
  // Armed before the action, because a modal dialog keeps action from returning and only a timer
  // fired by its event loop can reach it.
  QTimer::singleShot(15, *poll);
  action();
  kit::RunUntilIdle();
  // Needed for the cases where no crop dialog ever comes up: the pending poll then finds running
  // false and does nothing.
  state->running = false;
}

class CardTest : public HomeTest {
 protected:
  // The card goes first, while its host window and the current person still exist. The base class
  // destroys the host and then releases the person.
  void TearDown() override {
    CloseCard();
    HomeTest::TearDown();
  }

  // The card as the right tool bar makes it, over the host's background.
  CHomeWnd* OpenCard() {
    // The fixture owns this raw pointer and doesn't check for an earlier card, so a test that
    // opens several must call CloseCard between them.
    card_ = new CHomeWnd(&CHostMain::BkDC);
    card_->m_pOwner = &host_;
    card_->LoadLayout(Profile(L"Frame.xml"));
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(card_->Create(nullptr, L"Home", WS_CHILD | WS_CLIPCHILDREN, kCardRect, &host_, 10850));
    card_->ShowWindow(SW_SHOW);
    kit::RunUntilIdle();
    return card_;
  }

  // Tears the card down as its owner does.
  void CloseCard() {
    // Lets TearDown call this again after a test has already closed its card.
    if (!card_) return;
    // The window is closed before the object is deleted, so the close handling still runs on a
    // complete CHomeWnd.
    if (card_->GetSafeHwnd()) card_->SendMessage(WM_CLOSE);
    delete card_;
    card_ = nullptr;
  }

  // The colour of a bitmap's pixel, as ARGB.
  static QRgb PixelOf(Gdiplus::Bitmap* bitmap, int x, int y) {
    Gdiplus::Color colour;
    bitmap->GetPixel(x, y, &colour);
    // GDI+ packs a colour as 0xAARRGGBB, the same layout as QRgb, so the two compare directly. As
    // qRgb sets alpha to 255, those comparisons also require an opaque pixel.
    return colour.GetValue();
  }

  CHomeWnd* card_ = nullptr;
};

TEST_F(CardTest, ProfileLinesReadTheRecordAndItsResourceLists) {
  struct Case {
    const char* what;
    int year, month, day;
    const wchar_t* sex;
    int animal, blood, star;
    const wchar_t* motto;
    std::vector<std::wstring> lines;
  };
  // The indexes count from zero: animal 5 is the sixth entry, 蛇, and 11 the last, 猪, so 12 is the
  // first one past the list. Negative values give entry 0, while values past the end leave only
  // the label.
  const Case cases[] = {
      {"plain values, no zero padding", 2021, 3, 7, L"XY", 5, 4, 1, L"快乐成长",
       {L"生日: 2021-3-7", L"性别: 男", L"生肖: 蛇", L"血型: AB型", L"星座: 双鱼座",
        L"人生格言: \n\r快乐成长"}},
      {"negative indexes read the first value", 2009, 12, 25, L"XX", -3, -1, -7, L"",
       {L"生日: 2009-12-25", L"性别: 女", L"生肖: 鼠", L"血型: 未知 ", L"星座: 水瓶座",
        L"人生格言: \n\r"}},
      {"indexes past the lists give nothing; no sex is a girl", 2015, 10, 1, L"", 12, 6, 12,
       L"天天向上",
       {L"生日: 2015-10-1", L"性别: 女", L"生肖: ", L"血型: ", L"星座: ",
        L"人生格言: \n\r天天向上"}},
      {"last entries of each list", 1999, 1, 31, L"XY", 11, 5, 11, L"x",
       {L"生日: 1999-1-31", L"性别: 男", L"生肖: 猪", L"血型: 其他 ", L"星座: 摩羯座",
        L"人生格言: \n\rx"}},
  };
  // One card without a window serves all cases. Comparing the whole list each time also shows that
  // BuildInfoLines replaces the earlier lines instead of adding to them.
  CHomeWnd card(&CHostMain::BkDC);
  for (const Case& c : cases) {
    PersonRecord record;
    SetBirthday(record, c.year, c.month, c.day);
    record.Sex = c.sex;
    record.Animal = c.animal;
    record.Blood = c.blood;
    record.Star = c.star;
    record.Declaration = c.motto;
    card.BuildInfoLines(record);
    EXPECT_EQ(card.m_arrInfo, c.lines) << c.what;
  }
}

TEST_F(CardTest, PersonWithoutPhotoShowsTheDefaultOfTheirSex) {
  struct Case {
    const wchar_t* sex;
    const wchar_t* picture;
  };
  const Case cases[] = {
      {L"XY", L"main/Default_boy.png"},
      {L"XX", L"main/Default_girl.png"},
      {L"", L"main/Default_girl.png"},
  };
  for (const Case& c : cases) {
    PersonRecord record = Tom();
    // MakePerson derives the data folder from the user name, so pXY, pXX and pnone each start with
    // a folder of their own.
    record.UserName = std::wstring(L"p") + (c.sex[0] ? c.sex : L"none");
    record.Sex = c.sex;
    MakePerson(record);
    OpenCard();
    ASSERT_NE(card_->m_pPhoto, nullptr) << "sex '" << QString::fromWCharArray(c.sex).toStdString() << "'";
    const QImage expected(QString::fromStdWString(SkinFile(c.picture)));
    ASSERT_FALSE(expected.isNull());
    ASSERT_EQ(card_->m_pPhoto->GetWidth(), static_cast<UINT>(expected.width()));
    // Sampling several points tells the two default pictures apart better than one would, and the
    // size check above keeps x within the bitmap.
    for (const QPoint p : {QPoint(50, 45), QPoint(30, 60), QPoint(70, 60), QPoint(50, 90)})
      EXPECT_EQ(PixelOf(card_->m_pPhoto, p.x(), p.y()), expected.pixel(p)) << p.x() << "," << p.y();

    // Drawn 100 × 100, centred in the photo rectangle (the frame's inside).
    const QImage shown = kit::Capture(card_->m_hWnd);
    const RECT& rc = card_->m_rcPhoto;
    // Half of the spare width goes on each side: a rectangle 120 wide would put the picture 10
    // pixels in from its left edge.
    const int left = rc.left + (rc.right - rc.left - 100) / 2;
    const int top = rc.top + (rc.bottom - rc.top - 100) / 2;
    // The mask drops alpha, so only the visible colour of the captured window is compared.
    EXPECT_EQ(shown.pixel(left + 50, top + 45) & 0xFFFFFF, expected.pixel(50, 45) & 0xFFFFFF);
    // The next MakePerson replaces the person this card was opened on, so the card has to go
    // first.
    CloseCard();
  }
}

TEST_F(CardTest, StoredPhotoIsShownAndKeptThroughAProfileRefresh) {
  PersonRecord record = Tom();
  record.PhotoW = 4;
  record.PhotoH = 4;
  // The buffer passes to the person in MakePerson, so the test must not free it.
  record.UserPhoto = SolidPixels(4, 4, qRgb(0x20, 0x90, 0xD0));
  MakePerson(record);
  OpenCard();
  ASSERT_NE(card_->m_pPhoto, nullptr);
  EXPECT_EQ(card_->m_pPhoto->GetWidth(), 4u);
  EXPECT_EQ(PixelOf(card_->m_pPhoto, 2, 2), qRgb(0x20, 0x90, 0xD0));
  // Kept to compare identity after the refresh. The pixel check there backs it up, since a new
  // bitmap could be given the same address.
  Gdiplus::Bitmap* photo = card_->m_pPhoto;
  const QImage before = kit::Capture(card_->m_hWnd);

  // The settings page saved a new profile: another nickname, star sign,
  // and a photo of another colour.
  PersonRecord changed = Tom();
  changed.NickName = L"大汤姆同学";
  changed.Star = 7;
  changed.PhotoW = 4;
  changed.PhotoH = 4;
  changed.UserPhoto = SolidPixels(4, 4, qRgb(0xF0, 0x10, 0x10));
  // Saving alone doesn't tell the card anything; the message sent next makes it rebuild its lines.
  person_->SaveBasicInfo(changed);
  EXPECT_EQ(card_->SendMessage(UWM_USERINFO_CHANGED), 0);
  // Lets the pending repaint happen, otherwise the second capture could still show the old text.
  kit::RunUntilIdle();

  EXPECT_EQ(card_->m_arrInfo[4], L"星座: 处女座");
  EXPECT_EQ(card_->m_pPhoto, photo);  // the photo is not reloaded
  EXPECT_EQ(PixelOf(card_->m_pPhoto, 2, 2), qRgb(0x20, 0x90, 0xD0));
  const QImage after = kit::Capture(card_->m_hWnd);
  // The nickname's box shows the new name.
  EXPECT_NE(before.copy(125, 100, 110, 25), after.copy(125, 100, 110, 25));
  // The star-sign line (the fifth, at 250 + 4 × 25) changed too.
  EXPECT_NE(before.copy(8, 350, 200, 20), after.copy(8, 350, 200, 20));
}

TEST_F(CardTest, WriteTodayOpensTheDiaryOnlyWhenTheModuleExists) {
  MakePerson(Tom());
  OpenCard();
  CWnd* button = card_->GetDlgItem(ID_HOME_WRITE_DIARY);
  ASSERT_NE(button, nullptr);
  RECT rc;
  button->GetClientRect(&rc);
  const POINT centre = {rc.right / 2, rc.bottom / 2};

  // No diary module yet: the notice, and nothing asked of the frame.
  const std::vector<std::wstring> boxes = CollectBoxes([&] { kit::Click(button->m_hWnd, centre); });
  EXPECT_EQ(boxes, std::vector<std::wstring>{L"此功能将在后续版本中提供。"});
  EXPECT_TRUE(host_.requests.empty());

  // With one: the switch, then the command to the module now shown.
  host_.modules.insert(ID_MODULE_DIARY);
  EXPECT_TRUE(CollectBoxes([&] { kit::Click(button->m_hWnd, centre); }).empty());
  // The module query itself is answered but not recorded by the host, so exactly these two
  // requests are expected, in this order.
  const std::vector<Request> expected = {{UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0},
                                         {UWM_MODULE_COMMAND, ID_DIARY_WRITE_TODAY, 1}};
  EXPECT_EQ(host_.requests, expected);
}

TEST_F(CardTest, APressDragsTheMainWindowAndOnThePhotoAlsoAsksForANewOne) {
  MakePerson(Tom());
  OpenCard();
  const RECT& rc = card_->m_rcPhoto;
  ASSERT_GT(rc.right - rc.left, 0);

  const std::vector<std::wstring> beside = CollectBoxes([&] { kit::Click(card_->m_hWnd, POINT{200, 480}); });
  EXPECT_TRUE(beside.empty());
  EXPECT_EQ(host_.captionDrags, 1);

  // On the photo: the file dialog for pictures; cancelled, nothing changes.
  const POINT onPhoto = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  // Installed before the click on the photo, so the request is answered here with a cancel and no
  // real dialog waits for input.
  PictureChooser chooser(L"");
  const std::vector<std::wstring> boxes = CollectBoxes([&] { kit::Click(card_->m_hWnd, onPhoto); });
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(PictureChooser::asked, 1);
  EXPECT_FALSE(PictureChooser::request.save);
  // Fatal, because the next check indexes the first filter.
  ASSERT_FALSE(PictureChooser::request.filters.empty());
  EXPECT_EQ(PictureChooser::request.filters[0].patterns,
            (std::vector<std::wstring>{L"*.jpg", L"*.jpeg", L"*.png", L"*.bmp", L"*.gif"}));
  // The count runs on from the click beside the photo: one press there and one here.
  EXPECT_EQ(host_.captionDrags, 2);  // the press still drags
  EXPECT_FALSE(card_->m_bPhotoChanged);
}

TEST_F(CardTest, ThePhotoClickCropsAChosenPictureIntoASquarePhoto) {
  // A picture whose top-left quarter is blue and the rest yellow; it fits
  // the crop box unscaled, so screen pixels are picture pixels.
  QImage image(200, 160, QImage::Format_ARGB32);
  image.fill(qRgb(0xF0, 0xD0, 0x10));
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) image.setPixel(x, y, qRgb(0x10, 0x40, 0xE0));
  const std::string picturePath = temp_.path() + "/quarters.png";
  ASSERT_TRUE(image.save(QString::fromStdString(picturePath)));
  // The name ends in .png but the content is text, so only reading the file can reveal that it is
  // no picture.
  const std::string textPath = temp_.Write("notes.png", "not a picture");
  const QRgb blue = qRgb(0x10, 0x40, 0xE0), yellow = qRgb(0xF0, 0xD0, 0x10);

  // None means that no crop dialog is expected at all, unlike Cancel, where it comes up and is
  // dismissed.
  enum class Crop { None, Ok, MovedOk, Cancel };
  struct Case {
    const char* what;
    std::string file;  // empty: the file dialog is cancelled
    Crop crop;
    bool changed;
    // Left at 0 for unchanged cases, where the loop moves on before reading them.
    QRgb left, right;  // the new photo at (10, 50) and (90, 50)
  };
  // The clip starts 100 wide. Unmoved, photo columns 10 and 90 come from picture columns 10 and
  // 90, both blue. Moved by 60 they come from 70 and 150, and the blue ends at 100, so the second
  // is yellow.
  const Case cases[] = {
      {"the top-left quarter's square", picturePath, Crop::Ok, true, blue, blue},
      {"moved right by 60", picturePath, Crop::MovedOk, true, blue, yellow},
      {"crop cancelled", picturePath, Crop::Cancel, false, 0, 0},
      {"not a picture", textPath, Crop::None, false, 0, 0},
      {"no file chosen", "", Crop::None, false, 0, 0},
  };
  MakePerson(Tom());
  OpenCard();
  const RECT& rc = card_->m_rcPhoto;
  const POINT onPhoto = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same card serves every case, so the flag left by an earlier crop must be cleared. The
    // photo itself carries over and is compared by pointer.
    card_->m_bPhotoChanged = FALSE;
    Gdiplus::Bitmap* before = card_->m_pPhoto;
    PictureChooser chooser(Utf8ToWide(c.file));
    int cropsSeen = 0;
    RECT start{};
    float ratio = 0;
    AnswerCrop(
        [&](CImgClipDlg* crop) {
          ++cropsSeen;
          // Copied out while the dialog exists; by the time the checks run it has ended.
          start = crop->m_rcClip;
          ratio = crop->m_fRatio;
          CImgClipWnd* canvas = crop->m_pClipWnd;
          if (c.crop == Crop::MovedOk) {
            // The press lands 20 pixels inside the picture's corner on the canvas, well within the
            // 100 × 80 clip, so the drag moves the clip.
            const POINT inside = {static_cast<LONG>(canvas->m_fX) + 20, static_cast<LONG>(canvas->m_fY) + 20};
            kit::Press(canvas->m_hWnd, inside);
            kit::MoveMouse(canvas->m_hWnd, {inside.x + 60, inside.y});
            kit::Release(canvas->m_hWnd, {inside.x + 60, inside.y});
          }
          // The button after the drag has been delivered.
          const UINT button = c.crop == Crop::Cancel ? CImgClipDlg::IDC_CLIP_CANCEL : CImgClipDlg::IDC_CLIP_OK;
          // Posted from a timer so that answer returns before the dialog ends. The lambda captures
          // by value because this call's locals are gone when it fires.
          QTimer::singleShot(0, [crop, button] { crop->PostMessage(WM_COMMAND, button); });
        },
        [&] { kit::Click(card_->m_hWnd, onPhoto); });
    EXPECT_EQ(cropsSeen, c.crop == Crop::None ? 0 : 1);
    if (cropsSeen) {
      EXPECT_EQ(start.right, 100);
      EXPECT_EQ(start.bottom, 80);
      EXPECT_FLOAT_EQ(ratio, 1.0f);
    }
    EXPECT_EQ(card_->m_bPhotoChanged != FALSE, c.changed);
    if (!c.changed) {
      EXPECT_EQ(card_->m_pPhoto, before);
      continue;
    }
    ASSERT_NE(card_->m_pPhoto, nullptr);
    EXPECT_EQ(card_->m_pPhoto->GetWidth(), 100u);
    EXPECT_EQ(card_->m_pPhoto->GetHeight(), 100u);
    EXPECT_EQ(PixelOf(card_->m_pPhoto, 10, 50), c.left);
    EXPECT_EQ(PixelOf(card_->m_pPhoto, 90, 50), c.right);
  }
}

TEST_F(CardTest, TearDownWritesANewPhotoAndKeepsTheStoredOneWhenItCannotBeRead) {
  const QRgb stored = qRgb(0x30, 0xA0, 0x50);
  enum class Step { Nothing, NewPhoto, NewPhotoUnreadable };
  struct Case {
    const char* what;
    Step step;
    // Expected width and height of the stored photo alike: 3 for the one saved at the start, 100
    // for a cropped one.
    int width;
    QRgb colour;
  };
  const Case cases[] = {
      {"unchanged photo", Step::Nothing, 3, stored},
      {"cropped photo", Step::NewPhoto, 100, qRgb(0x10, 0x40, 0xE0)},
      {"cropped photo whose pixels cannot be read", Step::NewPhotoUnreadable, 3, stored},
  };
  // A picture whose top-left quarter is blue and the rest yellow.
  Gdiplus::Bitmap picture(200, 160, PixelFormat32bppARGB);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x)
      picture.SetPixel(x, y, x < 100 && y < 80 ? Gdiplus::Color(255, 0x10, 0x40, 0xE0)
                                               : Gdiplus::Color(255, 0xF0, 0xD0, 0x10));
  int n = 0;
  for (const Case& c : cases) {
    PersonRecord record = Tom();
    // A separate user, and so a separate folder, for each case; a photo written by one can't
    // satisfy the next.
    record.UserName = L"kid" + std::to_wstring(n++);
    record.PhotoW = 3;
    record.PhotoH = 3;
    record.UserPhoto = SolidPixels(3, 3, stored);
    MakePerson(record);
    OpenCard();
    // Declared outside the branch that fills it, so the lock data is still alive when CloseCard
    // tries to read the pixels.
    Gdiplus::BitmapData held;
    if (c.step != Step::Nothing) {
      // Calls the crop step directly, with the clip the dialog would give, so neither dialog is
      // involved.
      ASSERT_TRUE(card_->SetClippedPhoto(&picture, RECT{0, 0, 100, 80})) << c.what;
      EXPECT_TRUE(card_->m_bPhotoChanged);
      EXPECT_EQ(PixelOf(card_->m_pPhoto, 50, 50), qRgb(0x10, 0x40, 0xE0));
    }
    if (c.step == Step::NewPhotoUnreadable) {
      Gdiplus::Rect all(0, 0, 100, 100);
      // While this lock is held GDI+ refuses another, so the card can't read its pixels at
      // teardown and the 3 × 3 photo must stay on disk.
      ASSERT_EQ(card_->m_pPhoto->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &held),
                Gdiplus::Ok);
    }
    // Must come before the read below, as the new photo reaches the folder only when the card is
    // torn down.
    CloseCard();

    // Read by a separate person from the files, so the record cached in person_ can't hide a write
    // that didn't happen.
    const StoredProfile saved = ReadStored(folder_);
    // Writing the photo must not lose the rest of the profile.
    EXPECT_EQ(saved.record.NickName, L"小汤姆") << c.what;
    ASSERT_EQ(saved.record.PhotoW, c.width) << c.what;
    ASSERT_EQ(saved.record.PhotoH, c.width) << c.what;
    // Four bytes a pixel: 36 for the 3 × 3 photo, 40000 for the 100 × 100 one.
    ASSERT_EQ(saved.photo.size(), static_cast<size_t>(c.width) * c.width * 4) << c.what;
    for (size_t i = 0; i < saved.photo.size(); i += 4) {
      // The bytes are stored blue, green, red, alpha, while qRgba takes red first, hence the
      // reversed indexes.
      const QRgb pixel = qRgba(saved.photo[i + 2], saved.photo[i + 1], saved.photo[i], saved.photo[i + 3]);
      ASSERT_EQ(pixel, c.colour) << c.what << " pixel " << i / 4;
    }
  }
}

TEST_F(CardTest, AnUnusableCropChangesNothing) {
  MakePerson(Tom());
  OpenCard();
  Gdiplus::Bitmap* before = card_->m_pPhoto;
  Gdiplus::Bitmap missing(L"/no/such/picture.png");
  Gdiplus::Bitmap picture(40, 40, PixelFormat32bppARGB);
  EXPECT_FALSE(card_->SetClippedPhoto(&missing, RECT{0, 0, 10, 10}));
  // Left equals right, so the clip is 0 wide and 20 high. The bitmap is valid here, so the empty
  // rectangle alone causes the refusal.
  EXPECT_FALSE(card_->SetClippedPhoto(&picture, RECT{10, 10, 10, 30}));
  EXPECT_FALSE(card_->SetClippedPhoto(nullptr, RECT{0, 0, 10, 10}));
  // A refused crop must leave the bitmap in place and the flag clear, or the teardown would take
  // the old photo for a new one.
  EXPECT_EQ(card_->m_pPhoto, before);
  EXPECT_FALSE(card_->m_bPhotoChanged);
}

}  // namespace
}  // namespace hometest
