// A sender that never comes back, on each server and way: C's run is killed
// after its page's package went up and before its pictures, and C does not
// sync for a long while. Within the wait the others' runs wait for it
// without a word; past the wait the package is no version anyone waits for:
// the family's own edit of that page, or its own page of that second, goes
// over it (the person told once), a new installation takes the page with
// the pictures the disk holds (told once which are missing), and C, back,
// keeps its half-sent version as a marked copy, or finishes it in place
// where nobody went over it. Every row ends with every installation and the
// disk holding the newest version whole, and no run failing.
#include <algorithm>
#include <string>
#include <vector>

#include "PageFixture.h"

namespace pageversions {
namespace {

class HalfSentTest : public PageVersionTest {
 protected:
  // C's run killed at the PUT of page serial's photo, its package up.
  void CutAtThePhoto(Installation& c, int serial) {
    const std::string photo = "/" + std::to_string(serial) + "/" + BaseName(NamedFiles(c, serial)[0]);
    ASSERT_TRUE(
        SyncKilled(c, [&](const DiskFront::Request& r) { return r.method == "PUT" && EndsWith(r.path, photo); }));
  }

  // One run of who that ends without a failure.
  static void Syncs(Installation& who) {
    SCOPED_TRACE(Narrow(who.folder()));
    EXPECT_EQ(who.SyncOnWorker().back(), Finished()) << Narrow(who.job().m_strError);
    EXPECT_TRUE(who.job().m_vecFailed.empty());
  }

  // The page here holds the files of the edit `title`; its title contains it
  // (a marked copy's is marked).
  static void ExpectFilesOf(Installation& who, int serial, const std::wstring& title) {
    SCOPED_TRACE(Narrow(who.folder()));
    EXPECT_NE(who.Title(serial).find(title), std::wstring::npos) << Narrow(who.Title(serial));
    const std::vector<std::string> files = NamedFiles(who, serial);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(Read(files[0]), PhotoOf(title));
    EXPECT_EQ(Read(files[1]), BackgroundOf(title));
  }

  // The pages here other than `serial`: the copies kept.
  static std::vector<int> Others(Installation& who, int serial) {
    std::vector<int> pages = who.Pages();
    pages.erase(std::remove(pages.begin(), pages.end(), serial), pages.end());
    return pages;
  }
};

// The family's edit of the page, or its own page of that second, goes over
// the half-sent package once the wait is over; C, back, keeps its version
// as a marked copy, and everyone ends with both, whole.
TEST_P(HalfSentTest, AnEditOrAPageOfThatSecondGoesOverAPackagePastTheWait) {
  struct Row {
    const char* name;
    const char* user;
    int serial;    // the page C left half-sent
    bool refused;  // the server refuses C's photo at every run (a body limit), until it is raised
  };
  const Row rows[] = {{"an edit", "over-edit", kPage, false},
                      {"a page of the same second", "over-twin", kSameSecond, false},
                      {"an edit whose photo the server refuses", "over-refused", kPage, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::wstring user = User(row.user);
    Installation a(user), b(user), c(user), d(user);
    StartAll(a, {&b, &c});
    if (HasFatalFailure()) return;
    const std::wstring halfSent = L"C's half-sent", mine = L"A's own";
    if (row.serial != kPage) {
      MakePage(c, row.serial, halfSent, "c.jpg", "");
      MakePage(a, row.serial, mine, "a.jpg", "");
    }
    EditInPlace(c, row.serial, halfSent);
    if (row.refused) {
      front_->SetFault([&](const DiskFront::Request& r) {
        return r.method == "PUT" && r.body == PhotoOf(halfSent) ? 413 : 0;
      });
      EXPECT_EQ(c.SyncOnWorker().back(), Finished(1)) << "C's run says it did not go";
    } else {
      CutAtThePhoto(c, row.serial);
    }
    if (HasFatalFailure()) return;
    ASSERT_EQ(OnDisk(user, row.serial).title, halfSent);
    EditInPlace(a, row.serial, mine);

    // Within the wait A's page waits, and nothing is said.
    Syncs(a);
    EXPECT_EQ(a.Changed(), std::vector<int>{row.serial});
    EXPECT_EQ(OnDisk(user, row.serial).title, halfSent);
    // Past it, A's goes over it, told once.
    ASSERT_TRUE(PassTheWait(a));
    Syncs(a);
    EXPECT_EQ(a.job().m_vecOverHalfSent, std::vector<int>{row.serial});
    EXPECT_TRUE(a.Changed().empty());
    ExpectWholeOnDisk(user, row.serial, mine);
    Syncs(a);
    EXPECT_TRUE(a.job().m_vecOverHalfSent.empty()) << "told once";

    // C comes back: its half-sent version stays as a marked copy (which
    // goes once the server takes its photo).
    if (row.refused) {
      EXPECT_EQ(c.SyncOnWorker().back(), Finished(1)) << "the copy's photo is refused too";
      front_->SetFault(nullptr);
    } else {
      Syncs(c);
    }
    EXPECT_EQ(c.job().m_vecKept.size(), 1u);
    Join(d);
    for (int round = 0; round < 2; ++round)
      for (Installation* who : {&a, &b, &c, &d}) Syncs(*who);
    for (Installation* who : {&a, &b, &c, &d}) {
      ExpectWhole(*who, row.serial, mine);
      const std::vector<int> copies = Others(*who, row.serial);
      ASSERT_EQ(copies.size(), row.serial == kPage ? 1u : 2u) << Narrow(who->folder());
      ExpectFilesOf(*who, copies.back(), halfSent);
      EXPECT_TRUE(who->Changed().empty());
    }
    const DiskPage copy = OnDisk(user, Others(a, row.serial).back());
    EXPECT_NE(copy.title.find(halfSent), std::wstring::npos);
    if (HasFailure()) return;
  }
}

// D imports the account while C's edit of the page is half-sent: within the
// wait it waits without a word; past it D takes the page with the pictures
// the disk holds, told once which are missing (never a picture of another
// version). C, back, finishes its edit in place, and D then takes it whole.
TEST_P(HalfSentTest, ANewInstallationTakesAPagePastTheWaitAsTheDiskHoldsIt) {
  const std::wstring user = User("taken");
  Installation a(user), c(user), d(user);
  StartAll(a, {&c});
  if (HasFatalFailure()) return;
  const std::wstring halfSent = L"C's half-sent";
  EditInPlace(c, kPage, halfSent);
  const std::vector<std::string> files = NamedFiles(c, kPage);
  CutAtThePhoto(c, kPage);
  if (HasFatalFailure()) return;

  Join(d);
  EXPECT_TRUE(d.Pages().empty());
  ASSERT_TRUE(PassTheWait(d));
  Syncs(d);
  EXPECT_EQ(d.Title(kPage), halfSent);
  const std::vector<std::pair<int, std::wstring>> missing{{kPage, Wide(BaseName(files[0]))},
                                                          {kPage, Wide(BaseName(files[1]))}};
  std::vector<std::pair<int, std::wstring>> told = d.job().m_vecTakenHalf;
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, missing);
  EXPECT_TRUE(NamedFiles(d, kPage).empty()) << "no picture of another version";
  Syncs(d);
  EXPECT_TRUE(d.job().m_vecTakenHalf.empty()) << "told once";

  // C comes back and finishes its edit in place.
  Syncs(c);
  EXPECT_TRUE(c.job().m_vecKept.empty());
  ExpectWholeOnDisk(user, kPage, halfSent);
  for (Installation* who : {&a, &d, &c}) Syncs(*who);
  for (Installation* who : {&a, &c, &d}) {
    ExpectWhole(*who, kPage, halfSent);
    EXPECT_EQ(who->Pages(), std::vector<int>{kPage});
    EXPECT_TRUE(who->Changed().empty());
  }
}

// A clock set forward or back between runs shortens no wait: A's edit of a
// page C left half-sent waits through runs whose wall clock says hours
// passed, and goes over it once the wait really passed (C, back, keeps its
// version as a marked copy).
TEST_P(HalfSentTest, AClockThatStepsShortensNoWait) {
  const std::wstring user = User("clock");
  Installation a(user), c(user);
  StartAll(a, {&c});
  if (HasFatalFailure()) return;
  const std::wstring halfSent = L"C's half-sent", mine = L"A's own";
  EditInPlace(c, kPage, halfSent);
  CutAtThePhoto(c, kPage);
  if (HasFatalFailure()) return;
  EditInPlace(a, kPage, mine);
  // An hour forward, two back, an hour forward again: the wall clock's
  // note of when the wait began moves, and no time passes.
  for (const long long step : {3600LL, -7200LL, 3600LL, 0LL}) {
    Syncs(a);
    EXPECT_EQ(a.Changed(), std::vector<int>{kPage});
    EXPECT_EQ(OnDisk(user, kPage).title, halfSent) << "the wait was cut short";
    if (step != 0) {
      ASSERT_TRUE(AgeTheWait(a, step, 0));
    }
  }
  ASSERT_TRUE(PassTheWait(a));
  Syncs(a);
  EXPECT_EQ(a.job().m_vecOverHalfSent, std::vector<int>{kPage});
  ExpectWholeOnDisk(user, kPage, mine);
  Syncs(c);
  EXPECT_EQ(c.job().m_vecKept.size(), 1u);
  for (Installation* who : {&a, &c, &a}) Syncs(*who);
  for (Installation* who : {&a, &c}) {
    ExpectWhole(*who, kPage, mine);
    const std::vector<int> copies = Others(*who, kPage);
    ASSERT_EQ(copies.size(), 1u) << Narrow(who->folder());
    ExpectFilesOf(*who, copies.back(), halfSent);
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, HalfSentTest, ::testing::ValuesIn(synctest::EachServer()), synctest::SettingName);

}  // namespace
}  // namespace pageversions
