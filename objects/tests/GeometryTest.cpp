// Geometry of the page objects: handle squares, resizing, turning and its
// wrap, and turns that are undone exactly.
#include <gtest/gtest.h>

#include "objects/PhotoObj.h"
#include "objects/TextObj.h"

namespace {

RECT Box(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

void ExpectRect(const RECT& got, const RECT& want) {
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.top, want.top);
  EXPECT_EQ(got.right, want.right);
  EXPECT_EQ(got.bottom, want.bottom);
}

}  // namespace

TEST(ObjGeometry, RotatePointTurnsClockwiseOnScreenAndTruncates) {
  struct Case {
    int angle, x, y, wantX, wantY;
  } cases[] = {
      // The π of the rule is a hair above the true one, so a result that
      // lands on a whole number from below truncates to the one under it.
      {0, 110, 100, 110, 100},
      {90, 110, 100, 99, 110},    // right of the centre goes below it
      {180, 110, 100, 90, 99},
      {-90, 110, 100, 99, 90},
      {45, 110, 100, 107, 107},   // 7.07 truncated toward zero
      {-45, 90, 100, 92, 107},    // −7.07 + 100 = 92.9 truncated
  };
  for (const Case& c : cases) {
    POINT p{c.x, c.y};
    RotatePoint(c.angle, 100, 100, p);
    EXPECT_EQ(p.x, c.wantX) << c.angle;
    EXPECT_EQ(p.y, c.wantY) << c.angle;
  }
}

TEST(ObjGeometry, HandleSquaresAreHalfOpenAndTestedInIndexOrder) {
  CPhotoObj photo;
  photo.SetRegionRect(Box(100, 100, 200, 160));  // centre (150, 130)
  struct Case {
    int x, y, code;
  } cases[] = {
      {150, 70, HANDLE_ROTATE},        // 30 px above the top centre
      {96, 96, HANDLE_TOP_LEFT},       // the square's own corner is inside
      {103, 103, HANDLE_TOP_LEFT},
      {104, 100, HANDLE_NONE},         // right edge of the square is outside
      {100, 104, HANDLE_NONE},         // bottom edge too
      {95, 100, HANDLE_NONE},
      {150, 100, HANDLE_TOP},
      {200, 100, HANDLE_TOP_RIGHT},
      {200, 130, HANDLE_RIGHT},
      {200, 160, HANDLE_BOTTOM_RIGHT},
      {150, 160, HANDLE_BOTTOM},
      {100, 160, HANDLE_BOTTOM_LEFT},
      {100, 130, HANDLE_LEFT},
      {150, 130, HANDLE_NONE},         // the body is not a handle
  };
  for (const Case& c : cases) EXPECT_EQ(photo.HitTestHandle(c.x, c.y, 0), c.code) << c.x << "," << c.y;

  // A box of no size: every handle but the rotation one sits on the centre,
  // and the top-left corner, tested first, wins.
  CPhotoObj dot;
  dot.SetRegionRect(Box(300, 300, 300, 300));
  EXPECT_EQ(dot.HitTestHandle(300, 300, 0), HANDLE_TOP_LEFT);
  EXPECT_EQ(dot.HitTestHandle(300, 270, 0), HANDLE_ROTATE);

  // Locked or invisible objects have no handles.
  photo.SetLocked(TRUE);
  EXPECT_EQ(photo.HitTestHandle(96, 96, 0), HANDLE_NONE);
  photo.SetLocked(FALSE);
  photo.m_bVisible = 0;
  EXPECT_EQ(photo.HitTestHandle(96, 96, 0), HANDLE_NONE);
}

TEST(ObjGeometry, TextHasOnlyTheRotationHandleAndCorners) {
  CTextObj text;
  text.SetRect(Box(100, 100, 200, 160));
  EXPECT_EQ(text.HitTestHandle(150, 100, 0), HANDLE_NONE);  // top edge
  EXPECT_EQ(text.HitTestHandle(200, 130, 0), HANDLE_NONE);  // right edge
  EXPECT_EQ(text.HitTestHandle(200, 160, 0), HANDLE_BOTTOM_RIGHT);
  EXPECT_EQ(text.HitTestHandle(150, 70, 0), HANDLE_ROTATE);
  // Turned 90 degrees, the top-left handle lies at the top right of the page box.
  text.m_dAngle = 90.0;
  EXPECT_EQ(text.HitTestHandle(180, 80, 0), HANDLE_TOP_LEFT);
}

TEST(ObjGeometry, HitTestFollowsTheTurnedBox) {
  CTextObj text;
  text.SetRect(Box(100, 100, 300, 140));  // 200 × 40, centre (200, 120)
  CPhotoObj photo;
  photo.SetRegionRect(Box(100, 100, 300, 140));
  for (CBaseObj* obj : {static_cast<CBaseObj*>(&text), static_cast<CBaseObj*>(&photo)}) {
    obj->m_dAngle = 0.0;
    EXPECT_TRUE(obj->HitTest(290, 120));
    EXPECT_FALSE(obj->HitTest(200, 190));
    obj->m_dAngle = 90.0;  // now 40 wide and 200 high
    EXPECT_FALSE(obj->HitTest(290, 120));
    EXPECT_TRUE(obj->HitTest(200, 190));
  }
  // The text box is half-open: left and top inside, right and bottom outside.
  text.m_dAngle = 0.0;
  EXPECT_TRUE(text.HitTest(100, 100));
  EXPECT_FALSE(text.HitTest(300, 120));
  EXPECT_FALSE(text.HitTest(200, 140));
}

TEST(ObjGeometry, ResizeRules) {
  struct Case {
    const char* what;
    RECT box;
    double angle;
    int handle, x1, y1, x2, y2;
    RECT want;
  } cases[] = {
      {"right edge +10 keeps the left edge", Box(100, 100, 200, 150), 0, HANDLE_RIGHT, 200, 125, 210, 125,
       Box(100, 100, 210, 150)},
      {"top edge −20 grows upwards", Box(100, 100, 200, 150), 0, HANDLE_TOP, 150, 100, 150, 80,
       Box(100, 80, 200, 150)},
      {"left edge past the right side mirrors", Box(100, 100, 200, 150), 0, HANDLE_LEFT, 100, 125, 260, 125,
       Box(200, 100, 260, 150)},
      {"corner 40 × 10 on a square grows both by 40", Box(100, 100, 200, 200), 0, HANDLE_BOTTOM_RIGHT, 200, 200,
       240, 210, Box(100, 100, 240, 240)},
      {"corner on the box's proportion", Box(100, 100, 300, 200), 0, HANDLE_BOTTOM_RIGHT, 300, 200, 340, 220,
       Box(100, 100, 340, 220)},
      {"top-left corner keeps the bottom-right", Box(100, 100, 200, 200), 0, HANDLE_TOP_LEFT, 100, 100, 80, 90,
       Box(80, 80, 200, 200)},
      {"collapsing keeps a half size of 1", Box(100, 100, 200, 150), 0, HANDLE_RIGHT, 200, 125, 100, 125,
       Box(99, 100, 101, 150)},
      // Turned a quarter, the right handle lies below the centre (150, 125);
      // dragging it 20 px down lengthens the box by 20 along its own axis,
      // the centre moving 10 px down (and 1 px left by the truncation).
      {"a turned box grows along its own axis", Box(100, 100, 200, 150), 90, HANDLE_RIGHT, 150, 175, 150, 195,
       Box(89, 110, 209, 160)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPhotoObj photo;
    photo.SetRegionRect(c.box);
    photo.m_dAngle = c.angle;
    photo.Transform(c.handle, c.x1, c.y1, c.x2, c.y2);
    ExpectRect(photo.GetRect(), c.want);
    EXPECT_EQ(photo.GetAngle(), c.angle);
    EXPECT_EQ(photo.m_bRefit, 1);  // a new region size refits the crop
  }
}

TEST(ObjGeometry, LockedObjectsNeitherMoveNorChange) {
  CTextObj text;
  text.SetRect(Box(100, 100, 200, 150));
  text.SetLocked(TRUE);
  text.MoveBy(130, 130, 100, 100);
  text.Transform(HANDLE_RIGHT, 200, 125, 250, 125);
  text.Transform(HANDLE_ROTATE, 150, 70, 250, 125);
  ExpectRect(text.GetRect(), Box(100, 100, 200, 150));
  EXPECT_EQ(text.GetAngle(), 0.0);
  text.SetLocked(FALSE);
  text.MoveBy(130, 110, 100, 100);  // current point minus previous point
  ExpectRect(text.GetRect(), Box(130, 110, 230, 160));
}

TEST(ObjGeometry, TurningWrapsIntoOneTurn) {
  // A drag about the centre (150, 150) from straight right to 20 degrees
  // further clockwise, and back.
  const int cx = 150, cy = 150;
  const POINT right{250, 150};
  const POINT plus20{150 + 94, 150 + 34};  // atan(34/94) ≈ 19.88 degrees
  struct Case {
    double start;
    POINT from, to;
    double wantText;
  } cases[] = {
      {350.0, right, plus20, 9.0},    // 350 + 19 (whole degrees) → 9
      {5.0, plus20, right, 346.0},    // 5 − 19 → 346
      {0.0, right, right, 0.0},
  };
  for (const Case& c : cases) {
    CTextObj text;
    text.SetRect(Box(100, 100, 200, 200));
    text.m_dAngle = c.start;
    text.Transform(HANDLE_ROTATE, c.from.x, c.from.y, c.to.x, c.to.y);
    EXPECT_EQ(text.GetAngle(), c.wantText) << c.start;

    CPhotoObj photo;
    photo.SetRegionRect(Box(100, 100, 200, 200));
    photo.m_dAngle = c.start;
    photo.Transform(HANDLE_ROTATE, c.from.x, c.from.y, c.to.x, c.to.y);
    const double want = AngleFromDrag(c.from.x, c.from.y, c.to.x, c.to.y, cx, cy, c.start);
    EXPECT_NEAR(photo.GetAngle(), want, 1e-5) << c.start;  // keeps the fraction
    EXPECT_GE(photo.GetAngle(), 0.0);
    EXPECT_LT(photo.GetAngle(), 360.0);
    ExpectRect(photo.GetRect(), Box(100, 100, 200, 200));  // turning keeps the box
  }
  // 350 + 20 gives 10 and 5 − 20 gives 345 as the shared rule states.
  EXPECT_DOUBLE_EQ(AngleFromDrag(250, 150, 150, 250, cx, cy, 350.0), 80.0);
  EXPECT_NEAR(AngleFromDrag(250, 150, 150 + 94, 150 + 34, cx, cy, 350.0), 9.88, 0.01);
  // A drag that starts or ends on the centre turns nothing.
  EXPECT_EQ(AngleFromDrag(cx, cy, 250, 150, cx, cy, 30.0), 30.0);
  EXPECT_EQ(AngleFromDrag(250, 150, cx, cy, cx, cy, 30.0), 30.0);
}

TEST(ObjGeometry, TurningATextBoxKeepsItsCentreAndEvenSize) {
  CTextObj text;
  text.SetRect(Box(100, 100, 201, 141));  // 101 × 41
  text.Transform(HANDLE_ROTATE, 250, 120, 150, 220);
  EXPECT_EQ(text.GetRect().right - text.GetRect().left, 100);
  EXPECT_EQ(text.GetRect().bottom - text.GetRect().top, 40);
  EXPECT_EQ(text.GetRect().left, 100);
}

TEST(ObjGeometry, TurnsByWholeDegreesAreUndoneExactly) {
  // Start angles as drags leave them: whole, fractional, and next to the wrap.
  CPhotoObj drag;
  drag.SetRegionRect(Box(0, 0, 100, 100));
  drag.Transform(HANDLE_ROTATE, 100, 50, 97, 73);  // some fractional angle
  const double dragged = drag.GetAngle();
  ASSERT_NE(dragged, static_cast<int>(dragged));
  for (double start : {0.0, 10.0, 300.0, 359.0, dragged, 359.999}) {
    for (double turn : {90.0, -90.0, 180.0}) {
      CPhotoObj photo;
      photo.SetAngle(start);
      const double before = photo.GetAngle();
      photo.TurnBy(turn);
      EXPECT_GE(photo.GetAngle(), 0.0);
      EXPECT_LT(photo.GetAngle(), 360.0);
      photo.TurnBy(-turn);
      EXPECT_EQ(photo.GetAngle(), before) << start << " by " << turn;
    }
  }
  CTextObj text;
  text.TurnBy(-90.0);
  EXPECT_EQ(text.GetAngle(), 270.0);
  text.TurnBy(90.0);
  EXPECT_EQ(text.GetAngle(), 0.0);
}

TEST(ObjGeometry, StoredAnglesAreRoundedIntoOneTurn) {
  struct Case {
    double angle;
    int stored;
  } cases[] = {{0.0, 0}, {89.9999999, 90}, {90.4, 90}, {-30.7, 329}, {359.6, 0}, {720.0, 0}, {45.0, 45}};
  for (const Case& c : cases) EXPECT_EQ(StoredAngle(c.angle), c.stored) << c.angle;
}

TEST(ObjGeometry, CornersAreTheRotationHandleThenTheFourCorners) {
  CPhotoObj photo;
  photo.SetRegionRect(Box(100, 100, 200, 160));
  POINT corners[5];
  photo.GetCorners(corners);
  const POINT want[5] = {{150, 70}, {100, 100}, {200, 100}, {200, 160}, {100, 160}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(corners[i].x, want[i].x) << i;
    EXPECT_EQ(corners[i].y, want[i].y) << i;
  }
}
