// The resource workers: which listed files each kind picks, what a run
// installs and keeps, and a stop in the middle of a file.
#include <memory>

#include "DownloadFixture.h"
#include "inet/WinInet.h"
#include "testkit/DeepXml.h"

namespace downloadtest {
namespace {

// An index with good entries, entries that must never become local files,
// and incomplete ones.
const std::vector<Listed> kMixedIndex = {
    {"leaf.jpg", Md5("0"), "10"},         {"leafmask.png", Md5("1"), "10"},
    {"x\\star.orn", Md5("2"), "10"},      {"y\\star.orn", Md5("3"), "10"},
    {"x\\y\\deep.png", Md5("4"), "10"},   {"..\\evil.png", Md5("5"), "10"},
    {"C:\\evil.png", Md5("6"), "10"},     {"\\evil.png", Md5("7"), "10"},
    {"a\\\\evil.png", Md5("8"), "10"},    {"neg.png", Md5("9"), "-5"},
    {"huge.png", Md5("a"), "99999999999"}, {"nokey.png", "", "10"},
    {"x\\..\\evil.png", Md5("b"), "10"},  {"last.png", Md5("c"), "10"},
};

std::unique_ptr<CBaseDownLoad> MakeKind(const std::string& kind) {
  if (kind == "BKGround") return std::make_unique<CBGroundImgDownLoad>();
  if (kind == "Region") return std::make_unique<CRegionDownLoad>();
  if (kind == "PhotoFrame") return std::make_unique<CPhotoFrameDownLoad>();
  if (kind == "Ornament") return std::make_unique<COrnamentDownLoad>();
  return nullptr;
}

std::vector<std::string> Names(const CBaseDownLoad& worker) {
  std::vector<std::string> out;
  for (const UpdateFileEntry& e : worker.GetFileList()) out.push_back(platform::ToUtf8(e.strLocalName.GetString()));
  return out;
}

using WorkerTest = DownloadTest;

TEST_F(WorkerTest, EachKindPicksItsFilesAndSkipsUnsafeOrIncompleteEntries) {
  const struct {
    const char* kind;
    const wchar_t* filter;
    std::vector<std::string> picked;
  } cases[] = {
      {"BKGround", L"", {"leaf.jpg", "leafmask.png", "x\\star.orn", "y\\star.orn", "x\\y\\deep.png", "last.png"}},
      {"BKGround", L"star.orn", {"x\\star.orn"}},
      {"Ornament", L"star.orn", {"x\\star.orn", "y\\star.orn"}},
      {"Region", L"leaf.jpg", {"leaf.jpg", "leafmask.png"}},
      {"PhotoFrame", L"leaf.jpg", {"leaf.jpg", "leafmask.png"}},
      {"PhotoFrame", L"last.png", {"last.png"}},
      // One folder level before the name matches; the part after the first
      // separator must be the filter as a whole.
      {"BKGround", L"deep.png", {}},
      {"BKGround", L"y\\deep.png", {"x\\y\\deep.png"}},
      {"Ornament", L"evil.png", {}},
      {"Region", L"neg.png", {}},
      {"Ornament", L"huge.png", {}},
      {"BKGround", L"nokey.png", {}},
      {"Region", L"nothing.png", {}},
  };
  for (const char* kind : {"BKGround", "Region", "PhotoFrame", "Ornament"})
    Put(std::string(kind) + "/Update.xml", IndexXml(kMixedIndex));
  for (const auto& c : cases) {
    auto worker = MakeKind(c.kind);
    worker->SetSingleFile(c.filter);
    EXPECT_TRUE(worker->SetUrls());
    EXPECT_TRUE(worker->ParseIndex());
    EXPECT_EQ(Names(*worker), c.picked) << c.kind << " " << platform::ToUtf8(c.filter);
  }

  // A Count that is no number, negative or beyond reason lists nothing.
  for (const char* count : {"-1", "abc", "99999999999", "100001"}) {
    Put("BKGround/Update.xml", IndexXml({Of("a.bkg", "a")}, "Filelist", count));
    CBGroundImgDownLoad worker;
    worker.SetUrls();
    worker.ParseIndex();
    EXPECT_TRUE(worker.GetFileList().empty()) << count;
  }
}

TEST_F(WorkerTest, ATemplateFetchesItsSetIntoItsOwnFolderAndOnlyPlainSetsAreRead) {
  const std::string index = IndexXml({Of("bg.jpg", "b"), Of("page\\p1.png", "p"), {"..\\x.png", Md5("x"), "1"}},
                                     "Filelist_7");
  Put("Theme/Update.xml", index);
  CTempleDownLoad worker(L"7");
  worker.SetUrls();
  worker.ParseIndex();
  EXPECT_EQ(Names(worker), (std::vector<std::string>{"bg.jpg", "page\\p1.png"}));
  EXPECT_EQ(worker.GetLocalFolder(), root_.wpath() + L"Theme/7/");
  EXPECT_EQ(worker.GetBaseUrl(), Wide(server_.Root()) + L"//update\\Resource\\Theme\\7\\");

  for (const wchar_t* set : {L"", L"..", L"7\\..\\8", L"/7"}) {
    CTempleDownLoad bad(set);
    bad.SetUrls();
    bad.ParseIndex();
    EXPECT_TRUE(bad.GetFileList().empty()) << platform::ToUtf8(set);
  }
}

// Runs a worker without a window to its end.
void RunToEnd(CBaseDownLoad& worker) {
  ASSERT_TRUE(worker.Start(nullptr));
  ::WaitForSingleObject(worker.m_hThread, 20000);
  worker.Stop();
}

TEST_F(WorkerTest, ARunInstallsOnlyWholeCheckedFilesAndEndsAtTheFirstBadOne) {
  const std::string a = "new a", b = "new b", sub = "new star";
  const std::vector<Listed> good = {Of("a.bkg", a), Of("x\\star.bkg", sub), Of("b.bkg", b)};
  std::vector<Listed> upper = good;
  upper[0].key = QString::fromStdString(upper[0].key).toUpper().toStdString();
  std::vector<Listed> wrong = good;
  wrong[0].key = Md5("something else");
  Response cut = Body(a);
  cut.cutAfter = 2;
  // An index that goes on and on: its start is a good index, the rest
  // would fill the disk.
  Response endless = Body(IndexXml(good) + std::string(1u << 20, ' '));
  endless.repeat = 8;

  const std::string aPath = KindPath("BKGround", "a.bkg"), bPath = KindPath("BKGround", "b.bkg");
  const struct {
    const char* name;
    Response index;
    Response fileA;
    bool configured;
    std::string installedA, installedB;
    bool askedB;
    bool succeeded;
  } cases[] = {
      {"all good", Body(IndexXml(good)), Body(a), true, a, b, true, true},
      {"upper-case key", Body(IndexXml(upper)), Body(a), true, "old a", "old b", false, false},
      {"wrong key", Body(IndexXml(wrong)), Body(a), true, "old a", "old b", false, false},
      // A file the server does not have is skipped; the others still come.
      {"404 file", Body(IndexXml(good)), Body("missing", 404), true, "old a", b, true, false},
      {"500 file", Body(IndexXml(good)), Body("oops", 500), true, "old a", b, true, false},
      {"cut body", Body(IndexXml(good)), cut, true, "old a", "old b", false, false},
      {"endless index", endless, Body(a), true, "old a", "old b", false, false},
      {"404 index", Body("<html>not here</html>", 404), Body(a), true, "old a", "old b", false, false},
      {"index not xml", Body("this is no index"), Body(a), true, "old a", "old b", false, false},
      {"empty list", Body(IndexXml({})), Body(a), true, "old a", "old b", false, false},
      {"no server", Body(IndexXml(good)), Body(a), false, "old a", "old b", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Local("BKGround"));
    Put("BKGround/a.bkg", "old a");
    Put("BKGround/b.bkg", "old b");
    Put("BKGround/Update.xml", "old index");
    testkit::HttpServer server;
    server.Serve(KindPath("BKGround", "Update.xml"), c.index);
    server.Serve(aPath, c.fileA);
    server.Serve(KindPath("BKGround", "x/star.bkg"), Body(sub));
    server.Serve(bPath, Body(b));
    platform::SaveServiceSetting(L"Update", L"Root", c.configured ? Wide(server.Root()).c_str() : L"");

    CBGroundImgDownLoad worker;
    worker.SetSingleFile(L"");
    EXPECT_EQ(worker.SetUrls(), c.configured ? TRUE : FALSE);
    RunToEnd(worker);

    EXPECT_TRUE(SameBytes(Read("BKGround/a.bkg"), c.installedA));
    EXPECT_TRUE(SameBytes(Read("BKGround/b.bkg"), c.installedB));
    std::vector<std::string> asked;
    for (const auto& r : server.Requests()) asked.push_back(r.path);
    EXPECT_EQ(std::find(asked.begin(), asked.end(), bPath) != asked.end(), c.askedB);
    if (!c.configured) {
      EXPECT_TRUE(asked.empty());
    }
    EXPECT_EQ(worker.Succeeded(), c.succeeded ? TRUE : FALSE);
    // An error page or a body past the cap never becomes the index; a whole
    // one replaces it.
    const bool indexTooBig = c.index.body.size() * c.index.repeat > INTERNET_DEFAULT_BODY_LIMIT;
    EXPECT_EQ(Read("BKGround/Update.xml") == "old index", c.index.status != 200 || !c.configured || indexTooBig);
    // Nothing half-fetched is left behind.
    for (const std::string& f : FilesUnder("BKGround")) EXPECT_EQ(f.find(".download"), std::string::npos) << f;
    if (c.succeeded) {
      EXPECT_TRUE(SameBytes(Read("BKGround/x/star.bkg"), sub));
    }
  }
}

// Indexes nested past the parser's stack, in every form a simple reading of
// the text misses, after a good index: refused whole, never a crash, whether
// the worker fetches one on its own thread or finds one installed by an
// earlier fetch in a kind's folder.
TEST_F(WorkerTest, IndexesNestedPastTheParserListNothing) {
  const std::vector<Listed> good = {Of("a.bkg", "new a")};
  for (const testkit::DeepXml& form : testkit::DeepXmlForms()) {
    SCOPED_TRACE(form.what);
    const std::string index = IndexXml(good) + form.text;
    testkit::HttpServer server;
    server.Serve(KindPath("BKGround", "Update.xml"), Body(index));
    server.Serve(KindPath("BKGround", "a.bkg"), Body("new a"));
    platform::SaveServiceSetting(L"Update", L"Root", Wide(server.Root()).c_str());
    Put("BKGround/a.bkg", "old a");
    CBGroundImgDownLoad fetched;
    fetched.SetSingleFile(L"");
    EXPECT_TRUE(fetched.SetUrls());
    RunToEnd(fetched);
    EXPECT_FALSE(fetched.Succeeded());
    EXPECT_TRUE(SameBytes(Read("BKGround/a.bkg"), "old a"));

    for (const char* kind : {"BKGround", "Region", "PhotoFrame", "Ornament"}) {
      Put(std::string(kind) + "/Update.xml", index);
      auto installed = MakeKind(kind);
      installed->SetSingleFile(L"a.bkg");
      installed->SetUrls();
      installed->ParseIndex();
      EXPECT_TRUE(installed->GetFileList().empty()) << kind;
    }
    Put("Theme/Update.xml", IndexXml(good, "Filelist_7") + form.text);
    CTempleDownLoad theme(L"7");
    theme.SetUrls();
    theme.ParseIndex();
    EXPECT_TRUE(theme.GetFileList().empty());
  }
}

TEST_F(WorkerTest, AStopInTheMiddleOfAFileKeepsTheInstalledOneAndFetchesNoMore) {
  const std::string big(4 << 20, 'z');  // many chunks, each followed by a pause
  server_.Serve(KindPath("Region", "Update.xml"), Body(IndexXml({Of("a.rgn", big), Of("b.rgn", "b")})));
  server_.Serve(KindPath("Region", "a.rgn"), Body(big));
  server_.Serve(KindPath("Region", "b.rgn"), Body("b"));
  Put("Region/a.rgn", "old a");

  CRegionDownLoad worker;
  worker.SetUrls();
  ASSERT_TRUE(worker.Start(nullptr));
  ASSERT_TRUE(kit::RunUntil([&] { return WasAsked(KindPath("Region", "a.rgn")); }, 10000));
  kit::RunFor(150);
  worker.Stop();

  EXPECT_TRUE(SameBytes(Read("Region/a.rgn"), "old a"));
  EXPECT_FALSE(WasAsked(KindPath("Region", "b.rgn")));
  EXPECT_FALSE(Exists("Region/b.rgn"));
  EXPECT_EQ(FilesUnder("Region"), (std::vector<std::string>{"Update.xml", "a.rgn"}));
  EXPECT_FALSE(worker.Succeeded());
}

}  // namespace
}  // namespace downloadtest
