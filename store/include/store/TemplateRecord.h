// The records of the template store: one TemplateIndexTable row and one
// template category (TemplateTypeTable).
#pragma once

#include <string>

// One template. QueryTemplates hands these out made with new; the caller
// releases each with DeleteTemplateRecord. The record owns ThumbImg (a block
// from malloc, or null) and frees it with free.
struct TemplateRecord {
  TemplateRecord() = default;
  ~TemplateRecord();
  // Copies take their own thumbnail block, so two records never free one.
  TemplateRecord(const TemplateRecord& other);
  TemplateRecord& operator=(const TemplateRecord& other);

  std::wstring TemplateName;
  int SerialNumber = 0;  // the template's identity and the name of its folder
  int PreTime = 0;       // the period in which the template is offered
  int EndTime = 0;
  int TemplateType = 0;  // a TemplateTypeTable number
  std::wstring TempHintContent;
  std::wstring TempBkgPath;     // the background: a file to copy, or the stored name / full path
  std::wstring SpareText;       // no column stores it
  std::wstring TempEffectPath;  // the effect picture, as TempBkgPath
  unsigned char* ThumbImg = nullptr;  // written as a blob; never read back
  int ThumbImgSize = 0;
  int ThumbWidth = 0;
  int ThumbHeight = 0;
  int TemplateNo = 0;  // row number the database gave; never written
  int ReservInt1 = 0;
  int ReservInt2 = 0;  // template mode: 1 puts the photos under the background
  int ReservInt3 = 0;
  std::wstring ReservStr1;  // written, never read back
  std::wstring ReservStr2;
  std::wstring ReservStr3;
};

// Destroys a record made with new (null is fine).
void DeleteTemplateRecord(TemplateRecord* record);

// One template category.
struct TemplateTypeItem {
  std::wstring TemplateTypeName;
  int TemplateType = 0;
};
