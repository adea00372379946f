/*
 * Gives a template record sole ownership of its thumbnail, a block from malloc. The copy
 * constructor duplicates the block, assignment builds on that copy and swaps it in, and the
 * destructor frees it.
 */
#include "store/TemplateRecord.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// Returns null for missing bytes, a size of zero or less, or failed memory. The copy constructor
// still takes over ThumbImgSize, so test the pointer and not the size.
unsigned char* CopyBlock(const unsigned char* bytes, int size) {
  if (!bytes || size <= 0) return nullptr;
  auto* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
  if (copy) std::memcpy(copy, bytes, static_cast<size_t>(size));
  return copy;
}
}  // namespace

TemplateRecord::~TemplateRecord() {
  // A block placed in ThumbImg has to come from malloc, since new[] does not pair with free.
  std::free(ThumbImg);
  ThumbImg = nullptr;
}

TemplateRecord::TemplateRecord(const TemplateRecord& other)
    : TemplateName(other.TemplateName),
      SerialNumber(other.SerialNumber),
      PreTime(other.PreTime),
      EndTime(other.EndTime),
      TemplateType(other.TemplateType),
      TempHintContent(other.TempHintContent),
      TempBkgPath(other.TempBkgPath),
      SpareText(other.SpareText),
      TempEffectPath(other.TempEffectPath),
      ThumbImg(CopyBlock(other.ThumbImg, other.ThumbImgSize)),
      ThumbImgSize(other.ThumbImgSize),
      ThumbWidth(other.ThumbWidth),
      ThumbHeight(other.ThumbHeight),
      TemplateNo(other.TemplateNo),
      ReservInt1(other.ReservInt1),
      ReservInt2(other.ReservInt2),
      ReservInt3(other.ReservInt3),
      ReservStr1(other.ReservStr1),
      ReservStr2(other.ReservStr2),
      ReservStr3(other.ReservStr3) {}

TemplateRecord& TemplateRecord::operator=(const TemplateRecord& other) {
  if (this != &other) {
    // Everything that can throw happens while this copy is built, so a failure leaves the target
    // unchanged.
    TemplateRecord copy(other);
    std::swap(ThumbImg, copy.ThumbImg);  // copy frees the old block
    ThumbImgSize = copy.ThumbImgSize;
    TemplateName = std::move(copy.TemplateName);
    SerialNumber = copy.SerialNumber;
    PreTime = copy.PreTime;
    EndTime = copy.EndTime;
    TemplateType = copy.TemplateType;
    TempHintContent = std::move(copy.TempHintContent);
    TempBkgPath = std::move(copy.TempBkgPath);
    SpareText = std::move(copy.SpareText);
    TempEffectPath = std::move(copy.TempEffectPath);
    ThumbWidth = copy.ThumbWidth;
    ThumbHeight = copy.ThumbHeight;
    TemplateNo = copy.TemplateNo;
    ReservInt1 = copy.ReservInt1;
    ReservInt2 = copy.ReservInt2;
    ReservInt3 = copy.ReservInt3;
    ReservStr1 = std::move(copy.ReservStr1);
    ReservStr2 = std::move(copy.ReservStr2);
    ReservStr3 = std::move(copy.ReservStr3);
  }
  return *this;
}

// Counterpart of the new in QueryTemplates; null is allowed.
void DeleteTemplateRecord(TemplateRecord* record) { delete record; }
