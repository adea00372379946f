// Documents that nest the XML parser far past its stack in the ways a
// simple reading of the text does not see: each form, repeated, takes the
// parser one level deeper per repetition, though the text seems to close
// every element it opens (or to open none). Every entry point that parses a
// document from outside must refuse each of them without a crash.
#pragma once

#include <string>
#include <vector>

namespace testkit {

struct DeepXml {
  const char* what;
  std::string text;
};

// Each form repeated `times` (60000 runs any parser thread off its stack),
// after `head` (the start of the document the entry point expects); a form
// that names the document's encoding puts its declaration first.
inline std::vector<DeepXml> DeepXmlForms(const std::string& head = std::string(), int times = 60000) {
  const auto repeat = [&](const std::string& piece) {
    std::string text = head;
    text.reserve(head.size() + piece.size() * times);
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  return {
      {"plain nesting", repeat("<a>")},
      {"names beginning with 0x7F", repeat("<\x7F>")},
      {"end tags inside a declaration's quoted value", repeat("<a><?xml version=\"></a>\"?>")},
      {"end tags behind a character number", repeat("<a>&#x</a>x;")},
      {"a UTF-8 lead byte taking an end tag's '<'", repeat("<a>\xE0</a>")},
      {"a UTF-8 lead byte taking a value's quote", repeat("<a x=\"\xC3\"></a>\">")},
      // Read as the document names its encoding, it needs its declaration
      // before the head: "&utf-8" names UTF-8, the unknown '&' left out.
      {"UTF-8 named behind an unknown '&'",
       "<?xml version=\"1.0\" encoding=\"&utf-8\"?>" + repeat("<a x=\"\xC3\"></a>\">")},
  };
}

}  // namespace testkit
