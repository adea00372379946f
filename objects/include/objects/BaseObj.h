// CBaseObj: what every object of a diary page shares: its box on the 800 × 600
// page, the turn about the box's centre, layer and identity, the lock and
// selection state, the nine handles with their hit test and selection
// outline, the rules by which a drag on a handle resizes or turns the box,
// and the object menu (the text object's menu; the photo object has its own).
//
// Page coordinates: x to the right, y downwards. Angles are degrees, positive
// clockwise on the screen, about the centre of the box.
#pragma once

#include "kernel/Kernel.h"

class CDC;
class CWnd;
class CMenu;

// Handle codes, shared by the objects, the canvas and the edit commands.
enum ObjHandle {
  HANDLE_NONE = 0,
  HANDLE_TOP_LEFT = 6,
  HANDLE_TOP = 7,
  HANDLE_TOP_RIGHT = 8,
  HANDLE_RIGHT = 9,
  HANDLE_BOTTOM_RIGHT = 10,
  HANDLE_BOTTOM = 11,
  HANDLE_BOTTOM_LEFT = 12,
  HANDLE_LEFT = 13,
  HANDLE_ROTATE = 14,
  HANDLE_BODY = 15,  // the canvas's own hit test only
};

// The kinds of page object.
enum ObjKind { OBJ_KIND_NONE = 0, OBJ_KIND_TEXT = 1, OBJ_KIND_PHOTO = 2 };

// Commands of the object menus (sent to the menu's owner as WM_COMMAND).
enum ObjMenuCommand {
  ID_OBJ_COPY = 1001,
  ID_OBJ_DUPLICATE = 1002,
  ID_OBJ_LAYER_UP = 1004,
  ID_OBJ_LAYER_DOWN = 1005,
  ID_OBJ_LAYER_TOP = 1006,
  ID_OBJ_LAYER_BOTTOM = 1007,
  ID_OBJ_DELETE = 1008,
  ID_OBJ_FIT_IMAGE = 1009,        // the whole picture in the region
  ID_OBJ_REGION_TO_IMAGE = 1010,  // the region at the picture's own size
  ID_OBJ_LOCK = 1011,
  ID_OBJ_REMOVE_SHAPE = 1014,
  ID_OBJ_ROTATE_RESET = 1017,
  ID_OBJ_ROTATE_CW90 = 1018,
  ID_OBJ_ROTATE_CCW90 = 1019,
  ID_OBJ_ROTATE_180 = 1020,
};

// The π of the turning rules (that constant, not a library value).
constexpr double kObjPi = 3.14159265359;

// Turns p in place about (cx, cy) by a whole number of degrees; both results
// are truncated toward zero.
void RotatePoint(int angle, int cx, int cy, POINT& p);

// The angle a turning drag from (x1, y1) to (x2, y2) about (cx, cy) gives an
// object turned by `angle`: angle + the change of direction, brought once
// into [0, 360). A point straight above or below the centre counts as ±90.
double AngleFromDrag(int x1, int y1, int x2, int y2, int cx, int cy, double angle);
// Only the change of direction of that drag, in degrees (not wrapped).
double AngleDeltaFromDrag(int x1, int y1, int x2, int y2, int cx, int cy);

// The angle as the tables store it: rounded to a whole degree (a value that
// sits a hair off a whole degree is that degree) and brought into [0, 360).
int StoredAngle(double angle);

class CBaseObj {
 public:
  CBaseObj();
  CBaseObj(const CBaseObj&) = default;
  CBaseObj& operator=(const CBaseObj&) = default;

  // ---- virtual operations, in slot order ----------------------------------
  virtual ~CBaseObj();
  // A new object of the same kind (the caller deletes it); null on failure.
  virtual CBaseObj* Clone() const = 0;
  virtual void Reserved2(int) = 0;
  virtual void Draw(CDC* pDC) = 0;
  // The selection outline with its handles; the int is not used.
  virtual void DrawSelection(CDC* pDC, int nReserved);
  // The XOR preview of a drag on a handle (drawn again to erase it).
  virtual void DrawTracker(CDC* pDC, int handle, int x1, int y1, int x2, int y2) = 0;
  // Move(x1 − x2, y1 − y2) unless locked.
  virtual void MoveBy(int x1, int y1, int x2, int y2);
  virtual void Move(int dx, int dy) = 0;
  // A drag on a handle from (x1, y1) to (x2, y2): resize (6 to 13) or turn
  // (14); nothing when locked.
  virtual void Transform(int handle, int x1, int y1, int x2, int y2) = 0;
  virtual void Reserved9(int, int, int, int) = 0;
  virtual void Reserved10(int, int, int) = 0;
  virtual BOOL HitTest(int x, int y) = 0;
  virtual int Reserved12(int, int, int, int, int) = 0;
  // The code of the handle whose 8 × 8 square holds the point (its left and
  // top edges inside, its right and bottom edges outside), tested rotation
  // handle first; 0 when none, when locked or when invisible.
  virtual int HitTestHandle(int x, int y, int nReserved);
  virtual int SetColorMode(int mode) = 0;
  // The object menu at a screen point; the choice goes to pWnd as WM_COMMAND.
  virtual void ShowContextMenu(int x, int y, CWnd* pWnd);
  // Same Layer and exactly the same angle.
  virtual bool IsEqual(const CBaseObj& other) const;
  // Sets the hit flag and returns it.
  virtual int SetFlag(int flag);
  virtual int GetFlag() const;

  // ---- geometry -----------------------------------------------------------
  // The nine handle points (rotation handle, then the corners and edges
  // clockwise from the top-left), each turned by `angle` about (cx, cy).
  void GetHandlePoints(POINT out[9], int angle, int cx, int cy) const;
  // Handle points 0, 1, 3, 5, 7 (rotation handle, then the corners top-left,
  // top-right, bottom-right, bottom-left), turned.
  void GetCorners(POINT out[5]) const;
  // (left + right) / 2 and (top + bottom) / 2, truncated toward zero.
  POINT GetCenter() const;
  // The angle truncated toward zero to whole degrees.
  int GetWholeAngle() const;

  // Turns the object by delta degrees and brings the angle into [0, 360).
  // The angle is kept on a grid of 2^-20 degree, so a turn by whole degrees
  // and the opposite turn give back exactly the angle there was.
  void TurnBy(double delta);
  // Sets the angle (kept on the same grid, not wrapped).
  void SetAngle(double angle);
  double GetAngle() const { return m_dAngle; }

  const RECT& GetRect() const { return m_rect; }
  void SetRect(const RECT& rect) { m_rect = rect; }
  int GetKind() const { return m_nKind; }
  BOOL IsLocked() const { return m_bLocked; }
  void SetLocked(BOOL locked) { m_bLocked = locked ? 1 : 0; }
  DWORD GetColor() const { return m_color; }
  void SetColor(DWORD argb) { m_color = argb; }

  // Builds the object menu into an empty CMenu (what ShowContextMenu shows).
  virtual void BuildContextMenu(CMenu& menu);

  // ---- fields, in declaration order ---------------------------------------
  int m_nReserved[10];   // copied with the object; nothing reads them
  int m_bVisible;        // 0: not drawn, not hit, no handles
  DWORD m_color;         // ARGB: text colour, or a photo's background colour
  int ReservInt1;        // text objects: the outline colour; photos: unused
  RECT m_rect;           // the box before turning
  int SerialNumber;      // the page (diary or template) the object is on
  int SelfSerialNumber;  // the object's own identity
  int Layer;             // position in the page's list when stored
  double m_dAngle;       // degrees, about the box's centre
  int m_nKind;           // ObjKind
  int m_bActive;         // must be 1 to draw, move and outline a photo
  BYTE m_bSelected;      // set and cleared by the page's selection
  int m_nHitFlag;        // the canvas hit-tests only objects with a non-zero flag
  int m_bLocked;         // 1: no handles, no moving, resizing or turning

 protected:
  // The angle TurnBy(delta) gives an object turned by angle.
  static double TurnedAngle(double angle, double delta);
  // Algorithms of the drag on a resize handle (6 to 13) about the centre
  // (cx, cy) with the box's half sizes: the new centre and half sizes (each
  // at least 1). Returns FALSE for a code that is not a resize handle.
  BOOL ResizeBox(int handle, int x1, int y1, int x2, int y2, int cx, int cy, int hw, int hh,
                 POINT* newCenter, int* newHw, int* newHh) const;
  // Draws the closed XOR outline of a box turned by `angle` (white, dotted).
  static void DrawTrackerBox(CDC* pDC, const RECT& box, int angle);
  // The selection outline with handle circles at the listed point indexes.
  void DrawSelectionWith(CDC* pDC, const int* circled, int count);
  // The handle test over the listed point indexes, in that order.
  int HitTestHandles(int x, int y, const int* indexes, int count) const;
  // The menu items shared by both objects' menus, from the lock item on.
  void AppendTurnAndLayerItems(CMenu& menu);
  void AppendLockItem(CMenu& menu);
};
