// How text is laid out in a rectangle: alignment along the line and across
// lines, trimming of what does not fit, direction and wrapping flags.
#pragma once

#include "gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class StringFormat {
 public:
  StringFormat(INT formatFlags = 0, LANGID language = 0) : flags_(formatFlags) { (void)language; }
  StringFormat(const StringFormat* format) { if (format) *this = *format; }
  StringFormat* Clone() const { return new StringFormat(*this); }

  // The shared defaults: GenericDefault trims by character, GenericTypographic
  // does not trim and lets text pass the box (NoClip).
  static const StringFormat* GenericDefault();
  static const StringFormat* GenericTypographic();

  Status SetFormatFlags(INT flags) { flags_ = flags; return Ok; }
  INT GetFormatFlags() const { return flags_; }
  Status SetAlignment(StringAlignment a) { alignment_ = a; return Ok; }
  StringAlignment GetAlignment() const { return alignment_; }
  Status SetLineAlignment(StringAlignment a) { lineAlignment_ = a; return Ok; }
  StringAlignment GetLineAlignment() const { return lineAlignment_; }
  Status SetTrimming(StringTrimming t) { trimming_ = t; return Ok; }
  StringTrimming GetTrimming() const { return trimming_; }
  Status SetHotkeyPrefix(INT prefix) { hotkeyPrefix_ = prefix; return Ok; }
  INT GetHotkeyPrefix() const { return hotkeyPrefix_; }
  Status GetLastStatus() const { return Ok; }

 private:
  INT flags_ = 0;
  StringAlignment alignment_ = StringAlignmentNear;
  StringAlignment lineAlignment_ = StringAlignmentNear;
  StringTrimming trimming_ = StringTrimmingCharacter;
  INT hotkeyPrefix_ = HotkeyPrefixNone;
};

}  // namespace Gdiplus
