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

// True when no element of the text lies deeper than `limit`. Elements are
// counted as the parser finds them: comments, CDATA sections, declarations
// and processing instructions open none, a tag ending in "/>" closes itself,
// and a quoted attribute value may hold any character. The scan never
// counts fewer levels than the parser would reach.
bool XmlNestingWithin(std::string_view text, int limit = kXmlDepthLimit);

}  // namespace platform
