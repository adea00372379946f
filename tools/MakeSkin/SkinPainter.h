// The drawing kinds of the skin: every picture of the table is one of these,
// drawn with QPainter into a 32-bit image with real alpha. One warm palette
// holds for all of them.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>

class QPainter;

namespace skin {

// The four looks of a button picture.
enum class State { Normal, Hover, Pressed, Disabled };

// Button colour families.
enum class Tone { Peach, Cream, Green };

// Simple glyphs drawn as shapes.
enum class Glyph { Close, Minimize, Drop, Up, Down, Left, Right };

// The palette.
extern const QColor kCream;      // window bodies
extern const QColor kCreamDeep;  // bands, list backgrounds
extern const QColor kPeach;      // main accent
extern const QColor kGreen;      // second accent
extern const QColor kCoral;      // errors
extern const QColor kAmber;      // questions
extern const QColor kInk;        // warm grey text
extern const QColor kLine;       // soft borders
extern const QColor kGreyFill;   // disabled fills
extern const QColor kGreyInk;    // disabled text

QImage NewImage(int width, int height, QColor fill = Qt::transparent);

// The pieces every painter draws with.
// Smooth edges, text and scaled pictures.
void Smooth(QPainter& p);
// The skin's one typeface at a pixel size.
QFont Font(int pixelSize, bool bold);
QPainterPath Rounded(const QRectF& rc, qreal radius);
// A soft drop shadow under a rounded rectangle: rings of fading warm brown,
// the outermost (rings pixels out) with alpha firstAlpha, each further in
// alphaStep more, all moved drop pixels down. Leaves no pen set.
void Shadow(QPainter& p, const QRectF& rc, qreal radius, int rings, int drop, int firstAlpha, int alphaStep);
// A row of stitches, as on the hem of a baby blanket. Leaves no pen set.
void Stitches(QPainter& p, QPointF from, QPointF to, QColor colour);
// A story's demonstration page: a deeper cream border round a cream page
// with stitched hems, peach along the top and bottom, green along the sides.
void StitchedPage(QPainter& p, int w, int h);
// A peach title band with a cream heart and a white bold title.
void TitleBand(QPainter& p, const QRectF& band, const QString& title);
// A date time line's strip as wide as its control: a deep cream bar with
// thirteen peach month marks.
QImage TimeLineStrip(int w, int h, State state);
// A heart about size pixels wide, filled with colour.
void Heart(QPainter& p, QPointF centre, qreal size, QColor colour);
// The plump heart of the program's icon, r being a third of its height.
QPainterPath HeartPath(QPointF centre, qreal r);
// A five-pointed star, filled with colour.
void Star(QPainter& p, QPointF centre, qreal outer, QColor colour);
// The disc of a glyph button in a state.
QColor GlyphFill(State state);

// The message box: a rounded card with a soft shadow and a peach header band.
QImage MessageBoxBackground(int width, int height);
// The progress dialog: a flat rounded card; everything outside it has alpha 0.
QImage ProgressBackground(int width, int height);
// A tip label with a small heart at its left.
QImage TipBackground(int width, int height);
// A round message-box icon: Wrong, Question or Information.
enum class Icon { Wrong, Question, Information };
QImage MessageIcon(int size, Icon icon);

// A rounded button with a centred label. With a backdrop colour the corners
// are filled with it (for buttons drawn with no background under them).
QImage TextButton(int width, int height, const QString& label, Tone tone, State state,
                  QColor backdrop = Qt::transparent);
// A small round button with a glyph.
QImage GlyphButton(int width, int height, Glyph glyph, State state);
// Check box: unchecked in a state, or checked.
QImage CheckBox(int size, State state, bool checked);
// Slider parts.
QImage SliderThumb(int size, State state);
QImage SliderChannel(int width, int height, bool cover);
// The 9 x 3 cell grid of the skinned scroll bars.
QImage ScrollBarGrid(int cell);
// The account icon of the name lists (the program's icon 142): a person's
// head and shoulders in a peach disc.
QImage AccountIcon(int size);
// The program's icon (its icon 128): an open diary with a heart on a peach
// tile.
QImage ProgramIcon(int size);
// The upgrade monitor's icon (its icon 128): a green arrow turning round an
// upward arrow on a peach tile.
QImage MonitorIcon(int size);
// One frame of the busy animation: dots chasing round a circle.
QImage BusyFrame(int size, int frame, int frames, QColor background);

// The pieces of the dialogs' cards.
// A card filling the picture: the rounded cream body, a warm header band
// bandHeight tall with stitches stitchLift above its foot (from x 14 to
// stitchEnd short of the right edge) and a deeper foot from footTop down.
// Returns the card's outline, which CardBorder strokes last.
QPainterPath DialogCard(QPainter& p, int width, int height, qreal bandHeight, qreal stitchLift, qreal stitchEnd,
                        qreal footTop);
void CardBorder(QPainter& p, const QPainterPath& shape);
// A card's bold title in its header band beside the icon, a heart after it.
void DialogTitle(QPainter& p, const QString& title, qreal heartX);
// A white sunken frame just outside the rectangle where a tree or list lies.
void SunkenFrame(QPainter& p, const QRectF& frame);
// The settings cards (the settings dialog, the password dialog): a dialog
// card whose header band, the band the dialog is dragged by, carries a heart
// and the title, with a deeper foot from footTop down. Returns the outline.
QPainterPath SettingsCard(QPainter& p, int width, int height, qreal bandHeight, qreal footTop,
                          const QString& title);

// The pieces of the media pages.
// A manage page's card: soft cream, shadowed and rounded.
QImage PageCard(int width, int height);
// A stitched line across the picture's middle.
QImage StitchLine(int width, int height, QColor colour);
// A section bar: a cream pill, green-edged (and lighter) when edged, with a
// centred bold label when one is given.
QImage SectionBar(int width, int height, bool edged, const QString& label);
// The stitched line across a section bar, open halfGap each side of the
// middle where the title sits, with a knot at each end of the opening.
QImage GappedStitches(int width, int height, qreal halfGap, QColor knots);
// A round button's fill in a state, from its normal colour.
QColor ButtonFill(QColor normal, State state);

}  // namespace skin
