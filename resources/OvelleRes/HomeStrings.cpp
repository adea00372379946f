// Texts of OvelleRes for the home page and the person's card, and the lists
// of the person's profile that the card and the profile pages share.
#include "StringTable.h"

namespace {

const ResourceString kHomeStrings[] = {
    // The twelve zodiac animals, one character each, from the year of the rat.
    {507, L"鼠牛虎兔龙蛇马羊猴鸡狗猪"},
    // The twelve star signs, three characters each, from the one that begins
    // on 20 January.
    {508, L"水瓶座双鱼座白羊座金牛座双子座巨蟹座狮子座处女座天秤座天蝎座射手座摩羯座"},
    // The blood types, three characters each; a new person's is the first.
    {509, L"未知 A型 B型 O型 AB型其他 "},
    // The filter of the picture chooser for a new photo.
    {523, L"图片文件 (*.jpg;*.jpeg;*.png;*.bmp;*.gif)|*.jpg;*.jpeg;*.png;*.bmp;*.gif|所有文件 (*.*)|*.*||"},
};

OVELLE_STRINGS(kHomeStrings);

}  // namespace
