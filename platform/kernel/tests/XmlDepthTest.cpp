/*
 * Checks a scan that decides whether the element nesting of an XML text stays within a limit. The
 * first table covers ordinary markup and the places where tag-like text does not count, the second
 * the effect of character encodings and odd markup on which end tags are seen. Both build deep
 * input by repeating a short piece and compare the verdict with the expected one.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/XmlDepth.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// `levels` open elements around `inner`, closed again.
std::string Nested(int levels, const std::string& inner = std::string()) {
  return Repeat("<a>", levels) + inner + Repeat("</a>", levels);
}

TEST(XmlDepthTest, MeasuresNestingAsTheParserReachesIt) {
  // The limit is inclusive and a self-closed element counts as a level: "<a><b><c/></b></a>"
  // reaches 3 and fails at 2, while the listing reaches exactly 6. The cut-off document keeps 25
  // of its characters, eight whole start tags and a lone '<', and passes at 10 although nothing is
  // closed.
  const struct {
    const char* what;
    std::string text;
    int limit;
    bool within;
  } cases[] = {
      {"empty text", "", 1, true},
      {"a listing", "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/a</D:href>"
                    "<D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop>"
                    "</D:propstat></D:response></D:multistatus>", 6, true},
      {"one level too many", "<a><b><c/></b></a>", 2, false},
      {"a self-closed element counts where it stands", "<a><b/></a>", 1, false},
      {"exactly at the limit", Nested(256), 256, true},
      {"one past the default limit", Nested(257), platform::kXmlDepthLimit, false},
      {"siblings do not add up", Repeat("<a><b/></a>", 1000), 2, true},
      {"'>' and '/>' inside values", "<a x=\"/>\" y='>'><b z = \"</a>\"/></a>", 2, true},
      {"comments, CDATA and declarations open nothing",
       "<?xml version=\"1.0\"?><!DOCTYPE r><r><!-- <a><a> --><![CDATA[<a><a>]]><?pi <a>?></r>", 1, true},
      {"text that is no tag", "<r>1 < 2 <b/></r>", 2, true},
      {"deep beyond the parser's stack", Nested(60000), platform::kXmlDepthLimit, false},
      {"endings hidden in a comment do not close",
       Repeat("<a><!-- </a></a></a> -->", 300), platform::kXmlDepthLimit, false},
      {"endings hidden in values do not close",
       Repeat("<a x=\"</a></a>\" y='</a>'>", 300), platform::kXmlDepthLimit, false},
      {"endings hidden in CDATA do not close",
       Repeat("<a><![CDATA[</a></a>]]>", 300), platform::kXmlDepthLimit, false},
      {"a cut-off document", Nested(10).substr(0, 25), 10, true},
  };
  // Rows that hide end tags repeat a piece 300 times. A scan that took the hidden endings for real
  // ones would see the depth fall back and let the text pass.
  for (const auto& c : cases) EXPECT_EQ(platform::XmlNestingWithin(c.text, c.limit), c.within) << c.what;
}

// Forms where a simpler scan counts fewer levels than the parser reaches:
// each, repeated, nests the parser one level deeper per repetition, and the
// check refuses it; the same bytes read in a way that does not nest pass.
TEST(XmlDepthTest, FollowsThePartsOfTheReadingThatHideEndTags) {
  using platform::XmlEncoding;
  // The two declarations precede the same bytes, so the differing verdicts come from the declared
  // encoding alone.
  const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  const struct {
    const char* what;
    std::string text;
    // In UTF-8 the byte 0xE0 starts a three-byte character and swallows the "</" after it, so
    // "<a>\xE0</a>" leaves its element open and 300 copies nest 300 deep. Read byte by byte, each
    // end tag closes its element and the depth stays at 1.
    XmlEncoding encoding;
    // False does not always mean deep nesting: "<a>\xF0" has one element, but is refused because
    // its lead byte announces more bytes than the text holds.
    bool within;
  } cases[] = {
      {"names beginning with 0x7F", "<r>" + Repeat("<\x7F>", 300), XmlEncoding::kUtf8, false},
      {"a declaration's quoted value holding an end tag",
       Repeat("<a><?xml version=\"></a>\"?>", 300), XmlEncoding::kUtf8, false},
      {"a declaration in any case", Repeat("<a><?XmL version='></a>'?>", 300), XmlEncoding::kUtf8, false},
      {"a UTF-8 lead byte taking the '<' of an end tag", Repeat("<a>\xE0</a>", 300), XmlEncoding::kUtf8, false},
      {"a lead byte inside a value taking its quote",
       Repeat("<a x=\"\xC3\"></a>\">", 300), XmlEncoding::kUtf8, false},
      {"the same bytes read one by one", Repeat("<a>\xE0</a>", 300), XmlEncoding::kLegacy, true},
      {"one by one, as a declaration asks", latin + Repeat("<a>\xE0</a>", 300), XmlEncoding::kDetect, true},
      {"in UTF-8, as a declaration asks", utf8 + Repeat("<a>\xE0</a>", 300), XmlEncoding::kDetect, false},
      {"in UTF-8, as a declaration asks behind an unknown '&'",
       "<?xml version=\"1.0\" encoding=\"&utf-8\"?>" + Repeat("<a>\xE0</a>", 300), XmlEncoding::kDetect, false},
      {"one by one, as a declaration asks behind a known '&'",
       "<?xml version=\"1.0\" encoding=\"&amp;utf-8\"?>" + Repeat("<a>\xE0</a>", 300), XmlEncoding::kDetect, true},
      {"in UTF-8, as a byte-order mark asks", "\xEF\xBB\xBF" + Repeat("<a>\xE0</a>", 300), XmlEncoding::kDetect,
       false},
      {"a hexadecimal character number reaching over an end tag", Repeat("<a>&#x</a>x;", 300), XmlEncoding::kUtf8,
       false},
      {"a decimal character number reaching over an end tag", Repeat("<a>&#</a>#;", 300), XmlEncoding::kUtf8,
       false},
      {"character numbers that are only numbers", Repeat("<a>&#x4E2D;&#20013;</a>", 300), XmlEncoding::kUtf8,
       true},
      {"a lead byte at the very end, read past by the parser", "<a>\xF0", XmlEncoding::kUtf8, false},
      {"a zero byte ends the document", Nested(3) + std::string(1, '\0') + Repeat("<a>", 300),
       XmlEncoding::kUtf8, true},
  };
  // The repeated pieces have to nest deeper than kXmlDepthLimit for a refusal, so a limit raised
  // to 300 or more needs more repetitions here and in the first table.
  for (const auto& c : cases)
    EXPECT_EQ(platform::XmlNestingWithin(c.text, platform::kXmlDepthLimit, c.encoding), c.within) << c.what;
}

}  // namespace
