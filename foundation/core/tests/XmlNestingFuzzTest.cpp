// The nesting check against the parser itself: documents made at random from
// the pieces that change how the parser reads (tags, quoted values,
// declarations, comments, CDATA, character numbers, bytes of UTF-8 and the
// byte 0x7F), mutations of real documents and documents whose declaration
// names its encoding oddly are parsed, and the depth the
// parser reached is compared with what the check allows. Whenever the check
// passes a document at a limit, the parser went no deeper than that limit.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernel/XmlDepth.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"

namespace {

// The deepest element the parser built, failed ones included: a node is
// linked to its parent even when its own parse fails, so this is how far the
// parser descended.
int TreeDepth(const TiXmlNode* root) {
  int deepest = 0;
  std::vector<std::pair<const TiXmlNode*, int>> stack;
  for (const TiXmlNode* c = root->FirstChild(); c; c = c->NextSibling()) stack.push_back({c, 0});
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (node->ToElement()) ++depth;
    if (depth > deepest) deepest = depth;
    for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) stack.push_back({c, depth});
  }
  return deepest;
}

std::string Shown(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

const char* const kPieces[] = {
    "<a>", "<a>", "<a>", "<b>", "</a>", "</b>", "<a/>", "<a x=\"1\">", "<a x='", "<a x=\"", "\"", "'", ">",
    "/>", "<", "</", "=", " ", "\n", "\t", "a", "x", "#", ";", "1", "f", "<?xml version=\"", "<?XML ",
    "<?xml version=\"1.0\" encoding=\"", "ISO-8859-1", "UTF-8", "utf8", "\"?>", "?>", "<?pi ", "<!--", "-->",
    "<![CDATA[", "]]>", "<!DOCTYPE ", "<!", "&#x", "&#", "&amp;", "&lt;", "&", "\x7F", "<\x7F", "</\x7F",
    "<\x7F>", "\xC3", "\xE0", "\xF0", "\xF4", "\xF5", "\xEF\xBB\xBF", "\xEF\xBF\xBE", "\xC3\xA9", "\x80",
    "<_>", "</_>", "<a:b.c-d>", "</a:b.c-d>", "<\xE4\xB8\xAD>", "</\xE4\xB8\xAD>", "encoding=", "version=",
    "standalone=", "\\"};

// Real shapes the program reads, to be mutated.
const char* const kSeeds[] = {
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n<Config Section=\"Filelist\">"
    "<Item Key=\"Count\" Value=\"1\"/><Item Key=\"File0\" Value=\"\\a.dat\"/></Config>\n</GKConfig>\n",
    "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/a</D:href>"
    "<D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop></D:propstat>"
    "</D:response></D:multistatus>",
    "<templates><tpl name=\"a\"><text x=\"1\">&lt;\xE4\xB8\xAD&#x4E2D;</text><![CDATA[<b>]]><!-- c --></tpl></templates>",
    "<a><a><a><a><a><a><a><a></a></a></a></a></a></a></a></a>",
};

std::string Generated(std::mt19937& random) {
  std::string text;
  const int pieces = std::uniform_int_distribution<int>(1, 160)(random);
  std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
  for (int i = 0; i < pieces; ++i) text += kPieces[pick(random)];
  return text;
}

std::string Mutated(std::mt19937& random) {
  std::string text = kSeeds[std::uniform_int_distribution<size_t>(0, std::size(kSeeds) - 1)(random)];
  const int edits = std::uniform_int_distribution<int>(1, 6)(random);
  for (int i = 0; i < edits; ++i) {
    const size_t at = std::uniform_int_distribution<size_t>(0, text.size())(random);
    switch (std::uniform_int_distribution<int>(0, 4)(random)) {
      case 0:  // a piece put in
        text.insert(at, kPieces[std::uniform_int_distribution<size_t>(0, std::size(kPieces) - 1)(random)]);
        break;
      case 1:  // a stretch taken out
        text.erase(at, std::uniform_int_distribution<size_t>(1, 8)(random));
        break;
      case 2:  // one byte changed to any other
        if (at < text.size()) text[at] = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random));
        break;
      case 3: {  // a stretch repeated, so that what nests nests deeper
        const size_t length = std::uniform_int_distribution<size_t>(1, 24)(random);
        const std::string part = text.substr(at, length);
        for (int k = std::uniform_int_distribution<int>(1, 8)(random); k > 0; --k) text.insert(at, part);
        break;
      }
      default:  // cut short
        text.resize(at);
        break;
    }
  }
  return text;
}

// What an encoding value is made of: the names the parser knows, with
// character references (named, numbered, unknown and broken), stray bytes,
// spaces and quotes before, inside and after them.
const char* const kEncodingPieces[] = {
    "utf-8", "UTF-8", "utf8", "Utf", "-8", "8", "u", "x", "ISO-8859-1", "&", "&amp;", "&lt;", "&quot;", "&#117;",
    "&#x55;", "&#x75;", "&#0;", "&#;", "&#x;", "&#", "&#x", ";", "#", "\xC3", "\xE0", "\x7F", " ", "\t", "'", "\""};

// Bodies that nest deeper when read as UTF-8 than byte by byte, or the
// other way round, so that a wrong guess at the declared encoding shows.
const char* const kEncodingBodies[] = {"<a x=\"\xC3\"></a>\">", "<a>\xE0</a>", "<a>\xC3</a>", "<a>\xF0</a>x>",
                                       "<a>&#x</a>x;", "<a>", "</a>"};

// A declaration whose encoding value is put together from odd pieces, then
// a body that reads differently in each encoding, with random pieces around.
std::string Declared(std::mt19937& random) {
  const auto any = [&](const auto& list) { return list[std::uniform_int_distribution<size_t>(0, std::size(list) - 1)(random)]; };
  const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
  const char quote = chance(50) ? '"' : '\'';
  std::string value;
  for (int i = std::uniform_int_distribution<int>(1, 5)(random); i > 0; --i) value += any(kEncodingPieces);
  std::string text = chance(20) ? any(kPieces) : "";
  text += chance(50) ? "<?xml version=\"1.0\" " : chance(50) ? "<?xml VERSION='>' " : "<?xml ";
  text += chance(80) ? "encoding=" : chance(50) ? "ENCODING = " : "EncodIng=";
  text += quote + value + quote;
  if (chance(30)) text += " standalone='yes'";
  text += chance(90) ? "?>" : "";
  if (chance(30)) text += any(kPieces);
  const std::string body = any(kEncodingBodies);
  for (int i = std::uniform_int_distribution<int>(1, 12)(random); i > 0; --i) text += body;
  if (chance(30)) text += any(kPieces);
  return text;
}

// A UTF-8 lead byte near the end announces bytes the text does not have: the
// parser may step over the end and read on behind it, and the check refuses
// such a text at any limit. Such texts are held to the invariant only.
bool MayReadPastTheEnd(const std::string& text) {
  for (size_t i = text.size() >= 3 ? text.size() - 3 : 0; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0xC2) return true;
  return false;
}

struct Reading {
  TiXmlEncoding parser;
  platform::XmlEncoding check;
  const char* name;
};

const Reading kReadings[] = {
    {TIXML_ENCODING_UTF8, platform::XmlEncoding::kUtf8, "UTF-8"},
    {TIXML_ENCODING_UNKNOWN, platform::XmlEncoding::kDetect, "detected"},
    {TIXML_ENCODING_LEGACY, platform::XmlEncoding::kLegacy, "bytes"},
};

// Parses the text in each reading and holds the check to what the parser
// did; false (with the text shown) when the check passed a document the
// parser read deeper, or refused one it read whole at its depth.
bool AgreesWithTheParser(const std::string& text) {
  bool agrees = true;
  for (const Reading& reading : kReadings) {
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, reading.parser);
    const int depth = TreeDepth(&document);
    // At any limit below the depth reached the check must refuse; a
    // document the parser read whole is passed at its own depth.
    const bool refusedBelow = depth == 0 || !platform::XmlNestingWithin(text, depth - 1, reading.check);
    const bool passedAtDepth = platform::XmlNestingWithin(text, depth, reading.check);
    const bool exact = !document.Error() && (reading.parser == TIXML_ENCODING_LEGACY || !MayReadPastTheEnd(text));
    if (!refusedBelow || (exact && !passedAtDepth)) {
      agrees = false;
      ADD_FAILURE() << reading.name << ": parsed depth " << depth << (document.Error() ? " (error)" : "")
                    << ", check " << (refusedBelow ? "passes nothing below it" : "passes below it")
                    << (passedAtDepth ? "" : " and refuses it") << ": \"" << Shown(text) << "\"";
    }
  }
  return agrees;
}

TEST(XmlNestingFuzz, TheCheckNeverPassesADocumentTheParserReadsDeeper) {
  std::mt19937 random(4801);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  int documents = 0, failures = 0;
  for (; documents < 30000 && std::chrono::steady_clock::now() < deadline && failures < 5; ++documents) {
    const std::string text = documents % 3 == 0   ? Mutated(random)
                             : documents % 3 == 1 ? Generated(random)
                                                  : Declared(random);
    if (!text.empty() && !AgreesWithTheParser(text)) ++failures;
  }
  EXPECT_GE(documents, 2000);  // enough documents made it in the time given
}

// The parser takes spaces and the case of letters from the C library, in the
// program's locale. In a Turkish locale capital 'I' folds to a dotless 'i',
// so "ENCODING" and "VERSION" name nothing there: the check, in the same
// locale, reads them as the parser does.
TEST(XmlNestingFuzz, TheCheckReadsDeclarationsInTheProgramsLocale) {
  testkit::TempDir folder;
  const std::string made = "localedef -i tr_TR -f UTF-8 '" + folder.path() + "/tr_TR.UTF-8' >/dev/null 2>&1";
  if (std::system(made.c_str()) != 0) GTEST_SKIP() << "no Turkish locale can be made here (the locales package)";
  testkit::ScopedEnv path("LOCPATH", folder.path().c_str());
  struct Locale {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ~Locale() { std::setlocale(LC_ALL, before.c_str()); }
  } restored;
  ASSERT_NE(std::setlocale(LC_ALL, "tr_TR.UTF-8"), nullptr);
  ASSERT_NE(std::tolower('I'), 'i');
  const std::string deep = "<a x=\"\xC3\"></a>\">";
  std::string body;
  for (int i = 0; i < 40; ++i) body += deep;
  for (const std::string declaration :
       {"<?xml version=\"1.0\" ENCODING=\"ISO-8859-1\"?>", "<?xml Encoding='latin1'?>",
        "<?xml encodIng='x'?>", "<?xml VERSION='>' encoding='ISO-8859-1'?>", "<?xml version='>' ENCODING='x'?>",
        "<?xml encoding=\"x\" STANDALONE='>'?>"}) {
    EXPECT_TRUE(AgreesWithTheParser(declaration + body)) << declaration;
  }
  std::mt19937 random(4802);
  int failures = 0;
  for (int documents = 0; documents < 3000 && failures < 5; ++documents)
    if (!AgreesWithTheParser(Declared(random))) ++failures;
}

}  // namespace
