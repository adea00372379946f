// The slide transitions of the story: one of 22 animated changes from an old
// picture to a new picture, drawn into a window. Every transition is built in
// an off-screen picture of the new picture's size and copied to the window
// step by step; when a frame ring is given (the export), every K-th step's
// off-screen picture is also handed to it as a frame. Runs on the transition
// worker's thread; the only shared state is the ring's own lock.
#pragma once

#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"

class CRingBuf;

// The transitions, in the order of their numbers.
enum SpecialEffectId {
  EFFECT_BLINDS_HORZ = 0,
  EFFECT_BLINDS_VERT,
  EFFECT_COMB_HORZ,
  EFFECT_COMB_VERT,
  EFFECT_FLASH_BANDS,
  EFFECT_WIPE_DOWN,
  EFFECT_WIPE_UP,
  EFFECT_WIPE_LEFT,
  EFFECT_WIPE_RIGHT,
  EFFECT_SLIDE_FROM_LEFT,
  EFFECT_SLIDE_FROM_RIGHT,
  EFFECT_FADE_IN,
  EFFECT_HALVES_SLIDE,
  EFFECT_OPEN_MIDDLE,
  EFFECT_CLOSE_MIDDLE,
  EFFECT_FOUR_WINDOWS,
  EFFECT_CIRCLE,
  EFFECT_FOUR_CORNERS,
  EFFECT_FAN_CLOCKWISE,
  EFFECT_FAN_TWO,
  EFFECT_RANDOM_BLOCKS,
  EFFECT_DIAMOND,
  EFFECT_COUNT
};

class CSpecialEffect {
 public:
  // Takes the window's DC; the off-screen picture is rcTarget's size, placed
  // at rcTarget in the window's client area.
  CSpecialEffect(CWnd* pWnd, Gdiplus::RectF rcTarget);
  // Gives the window's DC back.
  virtual ~CSpecialEffect();

  CSpecialEffect(const CSpecialEffect&) = delete;
  CSpecialEffect& operator=(const CSpecialEffect&) = delete;

  // The export's frame ring (null in the player).
  void SetRingBuf(CRingBuf* pRingBuf) { m_pRingBuf = pRingBuf; }
  CRingBuf* GetRingBuf() const { return m_pRingBuf; }

  // Runs transition n from pOld to pNew. FALSE, with nothing drawn, when n is
  // not a transition or either picture is null; otherwise TRUE, also when
  // hCancel (tested between steps) stopped it early. hFrameGate and
  // hFrameDone are an optional frame hand-shake: when both are given, every
  // frame hand-over waits for the gate and clears done, and afterwards clears
  // the gate and sets done; the end of the transition sets done.
  BOOL Run(int n, HANDLE hCancel, HANDLE hFrameGate, HANDLE hFrameDone, Gdiplus::Bitmap* pNew,
           Gdiplus::Bitmap* pOld);

  // Hands the off-screen picture to the ring as one 800 x 600 frame of blue,
  // green, red; a frame the full ring refuses is lost.
  void PushFrame(CBitmap& offScreen);

  // The steps of a transition that hand a frame over in the export.
  static int Cadence(int n);

 private:
  struct Canvas;

  // One transition each; they return when done or cancelled.
  void Blinds(Canvas& c, bool horizontal);
  void Comb(Canvas& c, bool horizontal);
  void FlashBands(Canvas& c);
  void WipeDown(Canvas& c);
  void WipeUp(Canvas& c);
  void WipeLeft(Canvas& c);
  void WipeRight(Canvas& c);
  void SlideIn(Canvas& c, bool fromLeft);
  void FadeIn(Canvas& c);
  void HalvesSlide(Canvas& c);
  void OpenMiddle(Canvas& c);
  void CloseMiddle(Canvas& c);
  void FourWindows(Canvas& c);
  void Circle(Canvas& c);
  void FourCorners(Canvas& c);
  void Fan(Canvas& c, bool twoAtOnce);
  void RandomBlocks(Canvas& c);
  void Diamond(Canvas& c);

  CWnd* m_pWnd;
  CDC* m_pDC;
  Gdiplus::Bitmap* m_pOldImage;
  Gdiplus::Bitmap* m_pNewImage;
  Gdiplus::RectF m_rcFrame;
  Gdiplus::RectF m_rcTarget;
  CRingBuf* m_pRingBuf;
  Gdiplus::BitmapData m_lockData;
};
