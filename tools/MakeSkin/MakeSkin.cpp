// Writes the pictures of the "Classic" skin, the progress dialog's busy
// animation and the message box's chime. Every picture comes from the table
// below; after writing, each file is read back and checked, and any missing,
// empty or unreadable file fails the run (and with it the build).
//
// With layout folders, every picture that their layout files name (the image
// keys of buttons, pictures and backgrounds) must be one the skin holds.
//
// Usage: MakeSkin <skin folder> <chime WAVE file> [<layout folder>...]

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cstdio>

#include "Chime.h"
#include "GifEncoder.h"
#include "Painted.h"
#include "SkinPainter.h"

using namespace skin;

namespace {

enum class Kind {
  MessageBox,  // message box background
  Progress,    // progress dialog background (shape from alpha)
  Tip,         // info tip background
  MsgIcon,     // message box icon
  Text,        // button with a label, four states
  Glyph,       // round button with a glyph, four states
  Check,       // check box, four states
  Checked,     // check box, ticked
  Thumb,       // slider thumb, four states
  Channel,     // slider channel
  Cover,       // slider channel cover
  Scroll,      // scroll-bar cell grid (cell = height / 3)
  Busy,        // animated GIF on the window colour
  SyncBusy,    // animated GIF on the right tool bar's sync area
};

// One picture, or one button in four states. Names are relative to the
// skin folder; a four-state row names normal, hover, pressed and disabled.
struct Picture {
  const char* names[4];
  int width, height;
  Kind kind;
  Tone tone = Tone::Peach;
  skin::Glyph glyph = skin::Glyph::Close;
  Icon icon = Icon::Information;
  const char* label = "";
  bool backdrop = false;  // corners filled with the window colour
};

const int kBusyFrames = 12;
const int kBusyDelayCs = 8;
// The sync indicator shows each frame for 100 ms.
const int kSyncBusyDelayCs = 10;

const Picture kPictures[] = {
    // Message box.
    {{"ToolBarWnd\\MsgBoxMax.png"}, 480, 280, Kind::MessageBox},
    {{"ToolBarWnd\\Icon_Wrong.png"}, 64, 64, Kind::MsgIcon, Tone::Peach, Glyph::Close, Icon::Wrong},
    {{"ToolBarWnd\\Icon_Question.png"}, 64, 64, Kind::MsgIcon, Tone::Peach, Glyph::Close, Icon::Question},
    {{"ToolBarWnd\\Icon_Information.png"}, 64, 64, Kind::MsgIcon, Tone::Peach, Glyph::Close, Icon::Information},
    {{"ToolBarWnd\\MsgBtn_Ok_Normal.png", "ToolBarWnd\\MsgBtn_Ok_Hover.png", "ToolBarWnd\\MsgBtn_Ok_Down.png",
      "ToolBarWnd\\MsgBtn_Ok_Disable.png"}, 86, 40, Kind::Text, Tone::Peach, Glyph::Close, Icon::Information, "确认"},
    {{"ToolBarWnd\\MsgBtn_Cancel_Normal.png", "ToolBarWnd\\MsgBtn_Cancel_Hover.png",
      "ToolBarWnd\\MsgBtn_Cancel_Down.png", "ToolBarWnd\\MsgBtn_Cancel_Disable.png"},
     86, 40, Kind::Text, Tone::Cream, Glyph::Close, Icon::Information, "取消"},
    {{"ToolBarWnd\\MsgBtn_Yes_Normal.png", "ToolBarWnd\\MsgBtn_Yes_Hover.png", "ToolBarWnd\\MsgBtn_Yes_Down.png",
      "ToolBarWnd\\MsgBtn_Yes_Disable.png"}, 86, 40, Kind::Text, Tone::Peach, Glyph::Close, Icon::Information, "是"},
    {{"ToolBarWnd\\MsgBtn_No_Normal.png", "ToolBarWnd\\MsgBtn_No_Hover.png", "ToolBarWnd\\MsgBtn_No_Down.png",
      "ToolBarWnd\\MsgBtn_No_Disable.png"}, 86, 40, Kind::Text, Tone::Cream, Glyph::Close, Icon::Information, "否"},
    {{"ToolBarWnd\\MsgBtn_Retry_Normal.png", "ToolBarWnd\\MsgBtn_Retry_Hover.png",
      "ToolBarWnd\\MsgBtn_Retry_Down.png", "ToolBarWnd\\MsgBtn_Retry_Disable.png"},
     86, 40, Kind::Text, Tone::Peach, Glyph::Close, Icon::Information, "重试"},
    {{"ToolBarWnd\\MsgBtn_Play_Normal.png", "ToolBarWnd\\MsgBtn_Play_Hover.png", "ToolBarWnd\\MsgBtn_Play_Down.png",
      "ToolBarWnd\\MsgBtn_Play_Disable.png"}, 86, 40, Kind::Text, Tone::Peach, Glyph::Close, Icon::Information, "播放"},
    {{"ToolBarWnd\\MsgBtn_OpenFolder_Normal.png", "ToolBarWnd\\MsgBtn_OpenFolder_Hover.png",
      "ToolBarWnd\\MsgBtn_OpenFolder_Down.png", "ToolBarWnd\\MsgBtn_OpenFolder_Disable.png"},
     86, 40, Kind::Text, Tone::Green, Glyph::Close, Icon::Information, "打开文件夹"},
    {{"ToolBarWnd\\MsgBtn_Later_Normal.png", "ToolBarWnd\\MsgBtn_Later_Hover.png",
      "ToolBarWnd\\MsgBtn_Later_Down.png", "ToolBarWnd\\MsgBtn_Later_Disable.png"},
     86, 40, Kind::Text, Tone::Cream, Glyph::Close, Icon::Information, "稍后"},
    {{"ToolBarWnd\\MsgBtn_Close_Normal.png", "ToolBarWnd\\MsgBtn_Close_Hover.png",
      "ToolBarWnd\\MsgBtn_Close_Down.png", "ToolBarWnd\\MsgBtn_Close_Disable.png"},
     24, 24, Kind::Glyph, Tone::Peach, Glyph::Close},

    // Progress dialog: background, busy animation and its two buttons, which
    // are drawn with no background under them and so carry the window colour.
    {{"ToolBarWnd\\ProgressBK.png"}, 400, 84, Kind::Progress},
    {{"ToolBarWnd\\DownLoad.gif"}, 48, 48, Kind::Busy},
    // The right tool bar's sync indicator, as large as the cloud beside it.
    {{"ToolBarWnd\\SyncDownLoad.gif"}, 24, 24, Kind::SyncBusy},
    {{"SettingPage\\setting_cancel_nomal.png", "SettingPage\\setting_cancel_over.png",
      "SettingPage\\setting_cancel_click.png", "SettingPage\\setting_cancel_disable.png"},
     68, 32, Kind::Text, Tone::Cream, Glyph::Close, Icon::Information, "取消", true},
    {{"StorageOnline\\minimize_normal.png", "StorageOnline\\minimize_over.png",
      "StorageOnline\\minimize_Down.png", "StorageOnline\\minimize_Disable.png"},
     68, 32, Kind::Text, Tone::Cream, Glyph::Close, Icon::Information, "最小化", true},

    // Combo box drop button.
    {{"ToolBarWnd\\ComboDrop_Normal.png", "ToolBarWnd\\ComboDrop_Hover.png", "ToolBarWnd\\ComboDrop_Down.png",
      "ToolBarWnd\\ComboDrop_Disable.png"}, 20, 20, Kind::Glyph, Tone::Peach, Glyph::Drop},

    // Info tip of the diary canvas.
    {{"DiaryPage\\tips.png"}, 213, 35, Kind::Tip},

    // Sliders: the volume slider's thumb in four states, channel and cover.
    {{"DiaryPage\\Thumbnail_Normal.png", "DiaryPage\\Thumbnail_Hover.png", "DiaryPage\\Thumbnail_Click.png",
      "DiaryPage\\Thumbnail_Disable.png"}, 16, 16, Kind::Thumb},
    {{"DiaryPage\\sldChannel.png"}, 60, 6, Kind::Channel},
    {{"DiaryPage\\sldChannelCover.png"}, 60, 6, Kind::Cover},

    // Shared parts for the layouts of every window: check boxes and the
    // scroll-bar cell grid.
    {{"Common\\CheckBox_Normal.png", "Common\\CheckBox_Hover.png", "Common\\CheckBox_Click.png",
      "Common\\CheckBox_Disable.png"}, 16, 16, Kind::Check},
    {{"Common\\CheckBox_Checked.png"}, 16, 16, Kind::Checked},
    {{"Common\\ScrollBar.png"}, 14 * 9, 14 * 3, Kind::Scroll},
};

const State kStates[4] = {State::Normal, State::Hover, State::Pressed, State::Disabled};

QString LocalName(const char* name) { return QString::fromUtf8(name).replace(QLatin1Char('\\'), QLatin1Char('/')); }

QImage Draw(const Picture& picture, int stateIndex) {
  const State state = kStates[stateIndex];
  const int w = picture.width, h = picture.height;
  switch (picture.kind) {
    case Kind::MessageBox: return MessageBoxBackground(w, h);
    case Kind::Progress: return ProgressBackground(w, h);
    case Kind::Tip: return TipBackground(w, h);
    case Kind::MsgIcon: return MessageIcon(w, picture.icon);
    case Kind::Text:
      return TextButton(w, h, QString::fromUtf8(picture.label), picture.tone, state,
                        picture.backdrop ? kCream : QColor(Qt::transparent));
    case Kind::Glyph: return GlyphButton(w, h, picture.glyph, state);
    case Kind::Check: return CheckBox(w, state, false);
    case Kind::Checked: return CheckBox(w, State::Normal, true);
    case Kind::Thumb: return SliderThumb(w, state);
    case Kind::Channel: return SliderChannel(w, h, false);
    case Kind::Cover: return SliderChannel(w, h, true);
    case Kind::Scroll: return ScrollBarGrid(h / 3);
    case Kind::Busy:
    case Kind::SyncBusy: break;
  }
  return QImage();
}

bool IsAnimation(Kind kind) { return kind == Kind::Busy || kind == Kind::SyncBusy; }

// The painted picture of that name, drawn in its normal state (null when no
// painter names it).
QImage PaintedPicture(const char* name) {
  for (const Painted& picture : PaintedPictures())
    if (QString::fromUtf8(picture.names[0]) == QString::fromUtf8(name))
      return picture.paint(picture.width, picture.height, State::Normal)
          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return QImage();
}

// What lies under the sync indicator while a sync runs: the sync area's fill
// over the host page's right column. The indicator is drawn opaque frame
// over frame, so its frames carry this colour round the mark. The right tool
// bar lies at (956, 60) of the page, the area at (10, 578) of the bar, and
// the indicator 68 pixels into the area and 11 down (the text's left edge
// plus twice the cloud's width, 5 below the cloud).
QColor SyncBackdrop(int size) {  // size: the indicator's side
  const QImage page = PaintedPicture("MainPage\\MainBk.png");
  const QImage area = PaintedPicture("RightBar\\SyncArea.png");
  if (page.isNull() || area.isNull()) return kCream;
  QImage under = page.copy(956 + 10, 60 + 578, area.width(), area.height());
  {
    QPainter p(&under);
    p.drawImage(0, 0, area);
  }
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = 11; y < 11 + size && y < under.height(); ++y)
    for (int x = 68; x < 68 + size && x < under.width(); ++x) {
      const QRgb c = under.pixel(x, y);
      r += qRed(c);
      g += qGreen(c);
      b += qBlue(c);
      ++n;
    }
  if (n == 0) return kCream;
  return QColor(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

QImage AnimationFrame(const Picture& picture, int frame) {
  QColor background = kCream;
  if (picture.kind == Kind::SyncBusy) {
    static const QColor sync = SyncBackdrop(picture.width);  // one row has it
    background = sync;
  }
  return BusyFrame(picture.width, frame, kBusyFrames, background);
}

bool WriteBusy(const QString& path, const Picture& picture) {
  GifEncoder gif;
  const int delay = picture.kind == Kind::SyncBusy ? kSyncBusyDelayCs : kBusyDelayCs;
  for (int i = 0; i < kBusyFrames; ++i) gif.AddFrame(AnimationFrame(picture, i), delay);
  return gif.Save(path);
}

bool Fail(const QString& what) {
  std::fprintf(stderr, "MakeSkin: %s\n", what.toUtf8().constData());
  return false;
}

// Reads a written picture back: it must exist, be non-empty and decode at the
// size the table gives (an animation with all its frames).
bool Verify(const QString& path, const Picture& picture) {
  const QFileInfo info(path);
  if (!info.exists() || info.size() == 0) return Fail(path + " was not written");
  QImageReader reader(path);
  const QImage first = reader.read();
  if (first.isNull()) return Fail(path + " cannot be read back: " + reader.errorString());
  if (first.width() != picture.width || first.height() != picture.height)
    return Fail(path + " has the wrong size");
  if (IsAnimation(picture.kind)) {
    // Every frame must come back as drawn, up to the palette's rounding.
    QImage decoded = first;
    for (int frame = 0; frame < kBusyFrames; ++frame) {
      if (frame > 0) decoded = reader.canRead() ? reader.read() : QImage();
      if (decoded.isNull()) return Fail(path + " lost frames");
      const QImage drawn = AnimationFrame(picture, frame);
      for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
          const QRgb a = drawn.pixel(x, y), b = decoded.pixel(x, y);
          if (std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 ||
              std::abs(qBlue(a) - qBlue(b)) > 24)
            return Fail(path + " does not decode to what was drawn");
        }
    }
    if (reader.canRead() && !reader.read().isNull()) return Fail(path + " has extra frames");
  }
  return true;
}

// The GIF writer on a frame large and varied enough to fill its code table
// several times: 200 colours in a scattered pattern must decode exactly.
bool CheckGifEncoder(const QString& folder) {
  QImage noise(256, 192, QImage::Format_RGB32);
  unsigned seed = 12345;
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      const int k = static_cast<int>((seed >> 16) % 200);
      noise.setPixel(x, y, qRgb(k * 8 % 256, k * 3 % 256, 255 - k));
    }
  GifEncoder gif;
  gif.AddFrame(noise, 10);
  gif.AddFrame(noise.mirrored(true, false), 10);
  const QString path = folder + QStringLiteral("/encoder-check.gif");
  if (!gif.Save(path)) return Fail("the GIF writer cannot write " + path);
  QImageReader reader(path);
  const QImage frames[] = {reader.read(), reader.read()};
  QFile::remove(path);
  const QImage expected[] = {noise, noise.mirrored(true, false)};
  for (int i = 0; i < 2; ++i) {
    if (frames[i].size() != noise.size()) return Fail("the GIF writer's frames do not decode");
    for (int y = 0; y < noise.height(); ++y)
      for (int x = 0; x < noise.width(); ++x)
        if ((frames[i].pixel(x, y) & 0xFFFFFF) != (expected[i].pixel(x, y) & 0xFFFFFF))
          return Fail("the GIF writer does not round-trip its pixels");
  }
  return true;
}

// The keys of layout items whose values name a picture of the skin folder.
bool IsPictureKey(QStringView key) {
  static const char* const kKeys[] = {"Normal", "Focus", "Click", "Disable", "Up", "Down", "Url", "BkImage"};
  for (const char* k : kKeys)
    if (key == QLatin1String(k)) return true;
  return false;
}

// Every picture named by the layout files must have been written. Names are
// compared ignoring case, as the program resolves them.
bool VerifyLayouts(const QDir& layouts, const QDir& skinFolder) {
  bool ok = true;
  const QStringList files = layouts.entryList({QStringLiteral("*.xml")}, QDir::Files);
  for (const QString& name : files) {
    QFile file(layouts.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
      ok = Fail("cannot read " + file.fileName());
      continue;
    }
    // The guide's pictures are not the skin's: "guide.xml" names them
    // relative to the resource folder that holds the skins.
    const bool guide = name.compare(QStringLiteral("guide.xml"), Qt::CaseInsensitive) == 0;
    const QString base = guide ? QFileInfo(skinFolder.path()).path() : skinFolder.path();
    QXmlStreamReader xml(&file);
    QString section;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      const auto attributes = xml.attributes();
      if (xml.name() == QLatin1String("Config")) section = attributes.value("Section").toString();
      if (xml.name() != QLatin1String("Item") || !IsPictureKey(attributes.value("Key"))) continue;
      const QString value = attributes.value("Value").toString();
      if (!value.contains(QLatin1Char('.'))) continue;
      QString path = base;
      for (const QString& part : value.split(QRegularExpression("[\\\\/]"), Qt::SkipEmptyParts)) {
        const QStringList loose = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QString found;
        for (const QString& entry : loose)
          if (entry.compare(part, Qt::CaseInsensitive) == 0) found = entry;
        path = found.isEmpty() ? QString() : path + QLatin1Char('/') + found;
        if (path.isEmpty()) break;
      }
      if (path.isEmpty())
        ok = Fail(name + " [" + section + "] names " + value + ", which " + (guide ? "Res/" : "the skin") + " lacks");
    }
    if (xml.hasError()) ok = Fail(name + " is not well-formed: " + xml.errorString());
  }
  return ok;
}

}  // namespace

namespace skin {

namespace {
std::vector<Painted>& PaintedRows() {
  static std::vector<Painted> rows;
  return rows;
}
}  // namespace

PaintedTable::PaintedTable(const Painted* rows, std::size_t count) {
  PaintedRows().insert(PaintedRows().end(), rows, rows + count);
}

const std::vector<Painted>& PaintedPictures() { return PaintedRows(); }

}  // namespace skin

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: MakeSkin <skin folder> <chime WAVE file> [<layout folder>...]\n");
    return 2;
  }
  // Text needs the font machinery of a GUI application, but no screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const QDir skinFolder(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(skinFolder.path());
  bool ok = CheckGifEncoder(skinFolder.path());
  int written = 0;
  for (const Picture& picture : kPictures) {
    const int states = picture.names[1] ? 4 : 1;
    for (int i = 0; i < states; ++i) {
      const QString path = skinFolder.filePath(LocalName(picture.names[i]));
      QDir().mkpath(QFileInfo(path).path());
      const bool saved = IsAnimation(picture.kind) ? WriteBusy(path, picture) : Draw(picture, i).save(path, "PNG");
      if (!saved) ok = Fail("cannot write " + path);
      else if (!Verify(path, picture)) ok = false;
      else ++written;
    }
  }

  for (const Painted& picture : PaintedPictures()) {
    const int states = picture.names[1] ? 4 : 1;
    for (int i = 0; i < states; ++i) {
      const QString path = skinFolder.filePath(LocalName(picture.names[i]));
      QDir().mkpath(QFileInfo(path).path());
      const QImage image = picture.paint(picture.width, picture.height, kStates[i]);
      if (image.size() != QSize(picture.width, picture.height)) ok = Fail(path + " is drawn at the wrong size");
      else if (!image.save(path, "PNG")) ok = Fail("cannot write " + path);
      else if (QImage(path).size() != image.size()) ok = Fail(path + " cannot be read back");
      else ++written;
    }
  }

  const QString wavePath = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(QFileInfo(wavePath).path());
  const QByteArray wave = chime::MakeWave();
  QFile waveFile(wavePath);
  if (!waveFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || waveFile.write(wave) != wave.size())
    ok = Fail("cannot write " + wavePath);
  waveFile.close();
  if (ok && QFileInfo(wavePath).size() <= 44) ok = Fail(wavePath + " holds no samples");

  // The program's own account icon (142) goes beside the chime, where the
  // program's resource table takes it.
  const QString iconPath = QFileInfo(wavePath).dir().filePath(QStringLiteral("AccountIcon.png"));
  const QImage icon = AccountIcon(32);
  if (!icon.save(iconPath, "PNG") || QImage(iconPath).size() != icon.size()) ok = Fail("cannot write " + iconPath);
  // And the program's own icon (128): windows, the tray and the loader.
  const QString programIconPath = QFileInfo(wavePath).dir().filePath(QStringLiteral("ProgramIcon.png"));
  const QImage programIcon = ProgramIcon(64);
  if (!programIcon.save(programIconPath, "PNG") || QImage(programIconPath).size() != programIcon.size())
    ok = Fail("cannot write " + programIconPath);
  // The upgrade monitor's icon (its icon 128), which its tray icon shows.
  const QString monitorIconPath = QFileInfo(wavePath).dir().filePath(QStringLiteral("MonitorIcon.png"));
  const QImage monitorIcon = MonitorIcon(64);
  if (!monitorIcon.save(monitorIconPath, "PNG") || QImage(monitorIconPath).size() != monitorIcon.size())
    ok = Fail("cannot write " + monitorIconPath);

  for (int i = 3; i < argc; ++i)
    if (!VerifyLayouts(QDir(QString::fromLocal8Bit(argv[i])), skinFolder)) ok = false;

  if (!ok) return 1;
  std::printf("MakeSkin: %d pictures and the chime written\n", written);
  return 0;
}
