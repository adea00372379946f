// The installed themes as data: each a page of a background, photo slots
// (in a frame or cut to a shape), ornaments and texts, with the ages in days
// for which the diary offers it and its category.
#pragma once

#include <span>

namespace diarythemes {

struct TextDef {
  int left, top, right, bottom;
  unsigned argb;
  int size;
  const wchar_t* face;
  const wchar_t* text;
  int angle;
};

// One photo object: an empty slot in a frame (frame) or cut to a shape
// (shape, a Region file), or an ornament picture (ornament, an Ornament file).
struct PhotoDef {
  int left, top, right, bottom;
  const wchar_t* frame;
  const wchar_t* shape;
  const wchar_t* ornament;
  int angle;
};

struct ThemeDef {
  const wchar_t* name;  // also the theme picture's file name, "<name>.tmp"
  const wchar_t* hint;
  int type;             // a category number
  int preDays, endDays;  // the ages in days it is offered for
  const wchar_t* background;  // a BKGround file
  std::span<const PhotoDef> photos;  // bottom first
  std::span<const TextDef> texts;
};

struct CategoryDef {
  int number;
  const wchar_t* name;
};

std::span<const ThemeDef> Themes();
std::span<const CategoryDef> Categories();

// The described "default" template: the page the editor opens when no diary
// is chosen; its first text gives every new text object its style.
extern const char kDefaultTemplateXml[];
extern const wchar_t kDefaultBackground[];  // a BKGround file, copied into Theme/default/

}  // namespace diarythemes
