// The installed themes. Coordinates are page pixels of the 800 × 600 page;
// slots keep their frame's or shape's proportions.
#include "Themes.h"

namespace diarythemes {
namespace {

// The default template's XML at the end spells out both face names again, so a change of font has
// to be made in both places.
const wchar_t kKai[] = L"AR PL UKai CN";      // a brush hand, for titles
const wchar_t kHei[] = L"WenQuanYi Micro Hei";  // plain, for the lines

// Colours are 0xAARRGGBB, and FF in front is fully opaque. This one reads 255, 107, 74, 58, the
// same numbers as the first text in the default template's XML; kRose gives the 255, 200, 90, 116
// of the second.
const unsigned kInk = 0xFF6B4A3A;    // warm brown
const unsigned kRose = 0xFFC85A74;
const unsigned kBlue = 0xFF3F6E9E;
const unsigned kGreen = 0xFF4E7A36;
const unsigned kCoral = 0xFFD8684A;
const unsigned kPlum = 0xFF8A5A86;
const unsigned kWhite = 0xFFFFFFFF;

// Born: a boy.
const PhotoDef kBoyPhotos[] = {
    {56, 150, 416, 420, L"cloud.jpg", nullptr, nullptr, -3},
    {610, 40, 690, 120, nullptr, nullptr, L"star.orn", 12},
    {700, 70, 760, 130, nullptr, nullptr, L"moon.orn", 0},
};
// A row gives left, top, right, bottom, colour, size, face, text and angle. The lines start at
// 432, 12 pixels under the frame's edge at 420. The last one holds labels for birth time, weight
// and length, and its runs of spaces leave room for the values.
const TextDef kBoyTexts[] = {
    {60, 50, 460, 120, kBlue, 46, kKai, L"小王子来啦", 0},
    {70, 432, 440, 468, kInk, 22, kHei, L"欢迎你来到这个世界，", 0},
    {70, 468, 440, 504, kInk, 22, kHei, L"爸爸妈妈永远爱你！", 0},
    {70, 512, 560, 548, kInk, 20, kHei, L"出生时间：        体重：        身长：", 0},
};

// Born: a girl.
const PhotoDef kGirlPhotos[] = {
    {420, 120, 750, 423, L"heart.jpg", nullptr, nullptr, 3},
    {60, 50, 150, 140, nullptr, nullptr, L"crown.orn", -10},
    {300, 420, 400, 500, nullptr, nullptr, L"bow.orn", 8},
};
// The upper texts end at 400, 20 pixels left of the frame. The line of labels can use nearly the
// full width because it starts at 520, below both the frame (423) and the bow (500).
const TextDef kGirlTexts[] = {
    {60, 170, 400, 240, kRose, 46, kKai, L"小公主驾到", 0},
    {60, 260, 400, 300, kInk, 22, kHei, L"从今天起，", 0},
    {60, 300, 400, 340, kInk, 22, kHei, L"你就是我们的全世界。", 0},
    {60, 520, 740, 560, kInk, 20, kHei, L"出生时间：        体重：        身长：", 0},
};

// One month old.
const PhotoDef kMonthPhotos[] = {
    {220, 150, 580, 420, L"lace.jpg", nullptr, nullptr, 0},
    {60, 380, 180, 500, nullptr, nullptr, L"cake.orn", -6},
    {630, 360, 740, 520, nullptr, nullptr, L"balloons.orn", 6},
};
// Centred layout: 200 to 600, 180 to 620 and the frame's 220 to 580 all have their middle at 400,
// half the page width. Move both edges together to keep it.
const TextDef kMonthTexts[] = {
    {200, 50, 600, 120, kRose, 48, kKai, L"宝宝满月啦", 0},
    {180, 450, 620, 490, kInk, 22, kHei, L"一个月的你，又长大了一点点。", 0},
    {180, 495, 620, 535, kInk, 20, kHei, L"满月快乐，平安健康！", 0},
};

// A baby's first year.
const PhotoDef kBabyPhotos[] = {
    {70, 140, 370, 410, nullptr, L"Region\\heart.png", nullptr, -4},
    {430, 210, 700, 480, nullptr, L"Region\\circle.png", nullptr, 0},
    {640, 70, 740, 160, nullptr, nullptr, L"butterfly.orn", 10},
    {360, 420, 440, 500, nullptr, nullptr, L"flower.orn", 0},
};
// This theme's slots use shapes instead of frames. The heart slot is 300 × 270, exactly the heart
// picture's size, and the circle's is a square of 270. One line sits under the heart, the other
// above the circle.
const TextDef kBabyTexts[] = {
    {60, 40, 560, 110, kCoral, 44, kKai, L"宝宝成长记", 0},
    {80, 450, 360, 490, kInk, 20, kHei, L"今天的你，学会了什么？", 0},
    {460, 130, 720, 170, kInk, 20, kHei, L"会笑了，会翻身了……", 0},
};

// First birthday and the toddler years.
const PhotoDef kToddlerPhotos[] = {
    {80, 110, 336, 414, L"polaroid.jpg", nullptr, nullptr, -5},
    {470, 330, 630, 490, nullptr, nullptr, L"cake.orn", 0},
    {650, 300, 760, 460, nullptr, nullptr, L"balloons.orn", 8},
};
// The text column starts at 400, 64 pixels right of the photo's edge at 336, and ends at 290, just
// above the balloons that begin at 300.
const TextDef kToddlerTexts[] = {
    {400, 120, 760, 190, kCoral, 48, kKai, L"生日快乐", 0},
    {400, 210, 760, 250, kInk, 22, kHei, L"小小的蜡烛，大大的心愿，", 0},
    {400, 250, 760, 290, kInk, 22, kHei, L"愿你每天都开开心心！", 0},
};

// Childhood.
const PhotoDef kChildPhotos[] = {
    {400, 100, 760, 370, L"leaf.jpg", nullptr, nullptr, 2},
    {40, 30, 160, 150, nullptr, nullptr, L"sun.orn", 0},
    {80, 400, 200, 480, nullptr, nullptr, L"rainbow.orn", 0},
};
// The first three texts end at 390, 10 pixels before the frame. The last starts at 240 to clear
// the rainbow, whose right edge is 200, and leaves the rest of its line for writing.
const TextDef kChildTexts[] = {
    {60, 170, 390, 240, kGreen, 46, kKai, L"快乐的童年", 0},
    {60, 260, 390, 300, kInk, 22, kHei, L"在阳光下奔跑，", 0},
    {60, 300, 390, 340, kInk, 22, kHei, L"在草地上打滚。", 0},
    {240, 420, 760, 460, kInk, 20, kHei, L"今天我们一起去了：", 0},
};

// School years.
const PhotoDef kSchoolPhotos[] = {
    {500, 110, 740, 410, L"stamp.jpg", nullptr, nullptr, 4},
    {380, 40, 470, 120, nullptr, nullptr, L"notes.orn", 0},
    {420, 440, 500, 520, nullptr, nullptr, L"star.orn", -8},
};
// The column ends at 470, 30 pixels before the frame. The prompt at 320 stands 40 pixels below the
// verse, which sets it apart as a line to be continued.
const TextDef kSchoolTexts[] = {
    {90, 110, 470, 180, kBlue, 44, kKai, L"我的校园生活", 0},
    {90, 200, 470, 240, kInk, 22, kHei, L"新的同学，新的老师，", 0},
    {90, 240, 470, 280, kInk, 22, kHei, L"每天都有新的收获。", 0},
    {90, 320, 470, 360, kInk, 20, kHei, L"今天最开心的事：", 0},
};

// Family life, at every age.
const PhotoDef kFamilyPhotos[] = {
    {60, 160, 420, 430, L"wood.jpg", nullptr, nullptr, -2},
    {470, 420, 550, 500, nullptr, nullptr, L"heart.orn", 0},
    {690, 40, 770, 120, nullptr, nullptr, L"clover.orn", 10},
};
// The column starts at 450, 30 pixels right of the frame, and ends at 360, which leaves 60 pixels
// above the heart ornament.
const TextDef kFamilyTexts[] = {
    {60, 50, 560, 120, kRose, 48, kKai, L"我们的家", 0},
    {450, 200, 760, 240, kInk, 22, kHei, L"有你们在的地方，", 0},
    {450, 240, 760, 280, kInk, 22, kHei, L"就是最温暖的家。", 0},
    {450, 320, 760, 360, kInk, 20, kHei, L"记下今天的点点滴滴：", 0},
};

// Travels, at every age.
const PhotoDef kTravelPhotos[] = {
    {60, 140, 380, 380, nullptr, L"Region\\roundrect.png", nullptr, -3},
    {430, 250, 730, 550, nullptr, L"Region\\scallop.png", nullptr, 4},
    {640, 40, 760, 160, nullptr, nullptr, L"sun.orn", 0},
    {300, 40, 440, 110, nullptr, nullptr, L"cloud.orn", 0},
};
// The title ends at 300, exactly where the cloud ornament begins, so a wider title would run under
// it. The slots keep their shapes' proportions: 320 × 240 for the rounded rectangle and a square
// of 300 for the scallop.
const TextDef kTravelTexts[] = {
    {60, 40, 300, 110, kBlue, 44, kKai, L"一起去旅行", 0},
    {70, 410, 400, 450, kInk, 22, kHei, L"看过的风景，", 0},
    {70, 450, 400, 490, kInk, 22, kHei, L"都是我们共同的回忆。", 0},
};

// Holidays, at every age.
const PhotoDef kHolidayPhotos[] = {
    {420, 120, 720, 420, L"starry.jpg", nullptr, nullptr, 0},
    {80, 400, 200, 520, nullptr, nullptr, L"gift.orn", -6},
    {230, 430, 310, 510, nullptr, nullptr, L"star.orn", 10},
};
// The texts end at 400, 20 pixels left of the frame, and at 310, well above the ornaments that
// start at 400.
const TextDef kHolidayTexts[] = {
    {70, 140, 400, 210, kPlum, 48, kKai, L"节日快乐", 0},
    {70, 230, 400, 270, kInk, 22, kHei, L"团团圆圆，欢欢喜喜，", 0},
    {70, 270, 400, 310, kInk, 22, kHei, L"把幸福的时光留在这里。", 0},
};

// The order is part of the data: a theme's place gives its serial number, folder and thumbnail
// number, so an inserted row shifts those after it. The name becomes a file name and must be
// unique and valid as one. The first number must occur in kCategories. The next two are a range of
// days: 365 to 1095 is one to three years of 365 days. Ranges may overlap.
const ThemeDef kThemes[] = {
    {L"小王子诞生", L"男宝宝出生的第一天", 1, 0, 0, L"balloons.bkg", kBoyPhotos, kBoyTexts},
    {L"小公主诞生", L"女宝宝出生的第一天", 2, 0, 0, L"flower_corners.bkg", kGirlPhotos, kGirlTexts},
    {L"满月之喜", L"宝宝满月的纪念", 21, 28, 31, L"hearts.bkg", kMonthPhotos, kMonthTexts},
    {L"宝宝成长记", L"宝宝出生第一年的点滴", 3, 1, 365, L"polka_dots.bkg", kBabyPhotos, kBabyTexts},
    {L"生日快乐", L"周岁和幼儿时的生日", 4, 365, 1095, L"birthday.bkg", kToddlerPhotos, kToddlerTexts},
    {L"快乐童年", L"童年的游戏与欢笑", 5, 1095, 4380, L"meadow.bkg", kChildPhotos, kChildTexts},
    {L"校园时光", L"上学以后的校园生活", 6, 2190, 8030, L"notebook.bkg", kSchoolPhotos, kSchoolTexts},
    {L"我们的家", L"一家人的温馨时光", 7, 1, 36500, L"cream_paper.bkg", kFamilyPhotos, kFamilyTexts},
    {L"一起去旅行", L"旅途中的风景与回忆", 8, 1, 36500, L"seaside.bkg", kTravelPhotos, kTravelTexts},
    {L"节日快乐", L"节日里的团圆与欢喜", 9, 1, 36500, L"snow.bkg", kHolidayPhotos, kHolidayTexts},
};

// Stored in this order, which is not numeric: 21 stands between 2 and 3, next to the birth
// categories. Themes refer to the number, so changing one means changing it in kThemes too.
const CategoryDef kCategories[] = {
    {1, L"男宝宝诞生"}, {2, L"女宝宝诞生"}, {21, L"满月纪念"}, {3, L"婴儿时光"}, {4, L"生日快乐"},
    {5, L"快乐童年"},   {6, L"校园生活"},   {7, L"家庭生活"},  {8, L"旅行游玩"}, {9, L"节日纪念"},
};

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep
// references into it. Its size follows the table, and the loops that count themes need no change
// when one is added.
std::span<const ThemeDef> Themes() { return kThemes; }
std::span<const CategoryDef> Categories() { return kCategories; }

// The school theme uses this background too. The generator copies it to Theme/default under the
// name background.jpg, which the XML below refers to, so another picture can be chosen here
// without touching the XML.
const wchar_t kDefaultBackground[] = L"notebook.bkg";

// The first text is the style of every new text object.
const char kDefaultTemplateXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<templates>\n"
    "  <template name=\"default\">\n"
    "    <group name=\"txt\">\n"
    "      <text pos=\"440,250,760,290\" fontcolor=\"255,107,74,58\" fontsize=\"26\" "
    "fontface=\"WenQuanYi Micro Hei\" content=\"请输入文字\"/>\n"
    "      <text pos=\"90,90,560,160\" fontcolor=\"255,200,90,116\" fontsize=\"44\" "
    "fontface=\"AR PL UKai CN\" content=\"今天的故事\"/>\n"
    "    </group>\n"
    "    <group name=\"img\">\n"
    "      <image pos=\"90,200,410,440\" img=\"\" shape=\"Region\\roundrect.png\"/>\n"
    "    </group>\n"
    "    <group name=\"bkimg\">\n"
    "      <image img=\"background.jpg\"/>\n"
    "    </group>\n"
    "  </template>\n"
    "</templates>\n";

}  // namespace diarythemes
