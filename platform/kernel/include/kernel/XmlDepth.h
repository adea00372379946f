// The nesting of an XML text, measured before it is parsed. The XML parser
// under the program descends once per nested element, so a document nested
// tens of thousands deep (a few hundred kilobytes) runs it off its stack.
// Every document that comes from outside (update and resource indexes,
// cloud-disk listings, downloaded templates) is measured first and, when too
// deep, treated as a document that does not parse.
#pragma once

#include <string_view>

namespace platform {

// The deepest a document is read to: far beyond any real one (layouts,
// indexes and listings nest under ten), far within a worker thread's stack.
constexpr int kXmlDepthLimit = 256;

// How the parser is told to read the text's characters: as UTF-8, byte by
// byte, or as the document says (a byte-order mark, else the encoding of its
// first declaration between elements, byte by byte until then).
enum class XmlEncoding { kUtf8, kLegacy, kDetect };

// True when no element of the text lies deeper than `limit` as the parser
// reads it with that encoding. The scan follows the parser's own reading:
// where a tag, a quoted value (of an element or of a declaration), a comment,
// a CDATA section or a piece of text ends, how many bytes a character takes,
// how far a character number reaches, and where the parser gives up. False
// also for a text the parser would read past its end.
bool XmlNestingWithin(std::string_view text, int limit = kXmlDepthLimit,
                      XmlEncoding encoding = XmlEncoding::kUtf8);

}  // namespace platform
