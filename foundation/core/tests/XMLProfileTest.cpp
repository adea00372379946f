#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/XMLProfile.h"
#include "testkit/TestFolders.h"

namespace {

std::string Profile(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n" + body + "</GKConfig>\n";
}

std::unique_ptr<CXMLProfile> Open(const testkit::TempDir& dir, const std::string& name,
                                  const std::string& bytes) {
  dir.Write(name, bytes);
  return std::make_unique<CXMLProfile>(dir.wpath() + platform::FromUtf8(name));
}

std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "<x>";
  for (int i = 0; i < levels; ++i) text += "</x>";
  return text;
}

TEST(XMLProfile, AFileThatCannotBeReadAsUtf8XmlGivesEveryDefault) {
  const std::string good = Profile("<Config Section=\"A\"><Item Key=\"B\" Value=\"1\"/></Config>\n");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      // Cut after the item: the value is there, the end tags are not.
      {"truncated", good.substr(0, good.find("/>") + 2)},
      {"not UTF-8", Profile("<Config Section=\"A\"><Item Key=\"B\" Value=\"\xB1\xA6\xB1\xA6\"/></Config>")},
      {"not XML", "Section=A B=1\n"},
      {"no root", "<?xml version=\"1.0\"?>\n"},
      // An update document from a hostile server, nested past the parser's
      // stack: refused whole, never a crash.
      {"nested too deep", Profile("<Config Section=\"A\"><Item Key=\"B\" Value=\"1\"/></Config>" +
                                  Nested(60000))},
  };
  testkit::TempDir dir;
  for (const auto& c : cases) {
    auto profile = Open(dir, std::string(c.what) + ".xml", c.bytes);
    EXPECT_EQ(profile->GetInt("A", "B", 7), 7) << c.what;
    EXPECT_EQ(profile->GetString("A", "B", "dflt"), "dflt") << c.what;
  }
  // Nesting a real document could have stays readable.
  EXPECT_EQ(Open(dir, "nested.xml", Profile("<Config Section=\"A\"><Item Key=\"B\" Value=\"1\"/></Config>" +
                                             Nested(100)))->GetInt("A", "B", 7), 1);
  CXMLProfile missing(dir.wpath() + L"missing.xml");
  EXPECT_EQ(missing.GetInt("A", "B", 7), 7);
  EXPECT_EQ(missing.GetString("A", "B", "dflt"), "dflt");
  EXPECT_NE(missing.GetDocument()->RootElement(), nullptr);
}

// A document is read whatever follows its root's end tag: nothing (no final
// newline, as an editor or a generator may leave it), a newline, blanks.
TEST(XMLProfile, ADocumentIsReadWithOrWithoutItsFinalNewline) {
  std::string good = Profile("<Config Section=\"A\"><Item Key=\"B\" Value=\"1\"/></Config>\n");
  good.pop_back();
  testkit::TempDir dir;
  for (const std::string& tail : {std::string(), std::string("\n"), std::string("\r\n"), std::string(" \t\n\n")}) {
    SCOPED_TRACE(testing::PrintToString(tail));
    auto profile = Open(dir, "p.xml", good + tail);
    EXPECT_EQ(profile->GetInt("A", "B", 7), 1);
  }
}

TEST(XMLProfile, LookupTakesTheFirstMatchingItemOfTheNamedSections) {
  testkit::TempDir dir;
  auto profile = Open(dir, "p.xml", Profile(R"(
  <Config Section="A"><Item Key="X" Value="1"/></Config>
  <Config Section="B"><Item Key="K" Value="5"/></Config>
  <Config Section="Two"><Item Key="X" Value="1"/></Config>
  <Config Section="Two"><Item Key="K" Value="3"/><Item Key="K" Value="4"/></Config>
  <Config Section="Nums">
    <Item Key="Trail" Value="12abc"/><Item Key="Neg" Value="-7"/>
    <Item Key="Empty" Value=""/><Item Key="NoValue"/><Item Value="9"/>
    <Item Key="Text" Value="宝宝 page"/>
    <Group><Item Key="Deep" Value="8"/></Group>
  </Config>
  <Config><Item Key="K" Value="6"/></Config>
  <Config Section="Panel_Btn"><Item Key="K" Value="2"/></Config>
)"));
  EXPECT_EQ(profile->GetInt("A", "K", -1), -1);  // B's K is not A's
  EXPECT_EQ(profile->GetInt("B", "K", -1), 5);
  EXPECT_EQ(profile->GetInt("Two", "K", -1), 3);  // a later Config of the same name, first item
  EXPECT_EQ(profile->GetInt("Nums", "Trail", -1), 12);
  EXPECT_EQ(profile->GetInt("Nums", "Neg", 0), -7);
  EXPECT_EQ(profile->GetString("Nums", "Empty", "d"), "d");
  EXPECT_EQ(profile->GetString("Nums", "NoValue", "d"), "d");
  EXPECT_EQ(profile->GetInt("Nums", "NoValue", 11), 11);
  EXPECT_EQ(profile->GetString("Nums", "Text", ""), "宝宝 page");
  EXPECT_EQ(profile->GetInt("Nums", "Deep", -1), -1);  // only direct children are items
  EXPECT_EQ(profile->GetInt("", "K", -1), -1);          // a Config without Section never matches
  EXPECT_EQ(profile->GetInt("panel_btn", "K", -1), -1); // case matters
  EXPECT_EQ(profile->GetInt("Panel_Btn", "K", -1), 2);
  EXPECT_EQ(profile->GetInt("Missing", "K", 4), 4);
}

TEST(XMLProfile, ReadsFilesUnderNonAsciiFoldersAndWindowsStylePaths) {
  testkit::TempDir dir;
  dir.Write("宝宝成长/Res/XML/Frame.xml",
            "\xEF\xBB\xBF" + Profile("<Config Section=\"S\"><Item Key=\"K\" Value=\"42\"/></Config>"));
  // Stored paths use '\' and another spelling of the folder names.
  CXMLProfile profile(dir.wpath() + L"宝宝成长\\res\\xml\\Frame.xml");
  EXPECT_EQ(profile.GetInt("S", "K", 0), 42);
}

TEST(XMLProfile, TheCacheKeepsOneProfilePerSpelledName) {
  CXMLProfileMap& cache = GetProfileMap();
  EXPECT_EQ(&cache, &GetProfileMap());
  CXMLProfile* first = GetProfile(cache, L"Frame.xml");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetProfile(cache, L"Frame.xml"), first);
  CXMLProfile* other = GetProfile(cache, L"frame.xml");
  EXPECT_NE(other, first);
  EXPECT_EQ(cache.count(L"Frame.xml"), 1u);
  EXPECT_EQ(cache.count(L"frame.xml"), 1u);
  ClearProfileCache();
  EXPECT_TRUE(GetProfileMap().empty());
}

}  // namespace
