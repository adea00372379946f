// Data transfer between windows: the clipboard and OLE drag and drop, with
// the standard and registered formats, and the COM calls around them. Data
// travels in global blocks. Qt-free.
#pragma once

#include "kernel/Memory.h"
#include "user/WinUser.h"

typedef WORD CLIPFORMAT;

// Standard formats; registered ones are numbered from 0xC000.
#define CF_TEXT 1          // UTF-8 here, zero-terminated
#define CF_UNICODETEXT 13  // wide characters, zero-terminated
#define CF_HDROP 15        // a DROPFILES block (ShellApi.h)

// ---- clipboard -------------------------------------------------------------------
// One window (or thread) has the clipboard open at a time.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Needs the clipboard open; clears it and makes the opener its owner.
BOOL EmptyClipboard();
// Needs the clipboard open. The clipboard takes the block over: the caller
// neither frees nor uses it afterwards. Returns the block, or null.
HANDLE SetClipboardData(UINT format, HANDLE block);
// Needs the clipboard open. The block belongs to the clipboard: read it
// (GlobalLock) until the clipboard is closed; never free it.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The same number for the same name (ignoring case) in every process.
UINT RegisterClipboardFormatW(LPCWSTR name);
int GetClipboardFormatNameW(UINT format, LPWSTR name, int maxCount);

// ---- OLE data objects and drag and drop --------------------------------------------
#define DVASPECT_CONTENT 1
#define TYMED_NULL 0
#define TYMED_HGLOBAL 1

struct DVTARGETDEVICE;
typedef struct tagFORMATETC {
  CLIPFORMAT cfFormat;
  DVTARGETDEVICE* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
} FORMATETC, *LPFORMATETC;

typedef struct tagSTGMEDIUM {
  DWORD tymed;
  HGLOBAL hGlobal;
  IUnknown* pUnkForRelease;
} STGMEDIUM, *LPSTGMEDIUM;

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL;

#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000
typedef DWORD DROPEFFECT;

// A drag starts once the cursor moves this many pixels from the press, or
// when it has been held this many milliseconds.
#define DD_DEFDRAGMINDIST 2
#define DD_DEFDRAGDELAY 200

#define DRAGDROP_S_DROP ((HRESULT)0x00040100L)
#define DRAGDROP_S_CANCEL ((HRESULT)0x00040101L)
#define DRAGDROP_S_USEDEFAULTCURSORS ((HRESULT)0x00040102L)
#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100L)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101L)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102L)
#define DV_E_FORMATETC ((HRESULT)0x80040064L)
#define DV_E_TYMED ((HRESULT)0x80040069L)

// Data offered in several formats. GetData hands out a copy the caller
// releases (ReleaseStgMedium); SetData with release TRUE takes the block.
struct IDataObject : IUnknown {
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
};

// The side that starts a drag: asked on every step whether the drag goes on
// (S_OK), drops (DRAGDROP_S_DROP) or ends (DRAGDROP_S_CANCEL).
struct IDropSource : IUnknown {
  virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
  virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

// A window's receiver of drags; points are screen coordinates.
struct IDropTarget : IUnknown {
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) = 0;
};

extern const IID IID_IDataObject;
extern const IID IID_IDropSource;
extern const IID IID_IDropTarget;

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_ALL 0x17
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)

// Makes an object of a class the layer provides (the shell's active desktop,
// ShellApi.h) or one registered with platform::RegisterComClass;
// REGDB_E_CLASSNOTREG for any other class.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
// A new random identifier.
HRESULT CoCreateGuid(GUID* guid);

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();

// The target holds a reference until RevokeDragDrop or the window's end.
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
HRESULT RevokeDragDrop(HWND hwnd);
// Runs the drag on the calling (UI) thread until the source drops or
// cancels; the target under the cursor receives the data. A source whose
// button is already up drops at once on the target under the cursor.
// Returns DRAGDROP_S_DROP (effect = the target's answer) or
// DRAGDROP_S_CANCEL (effect = DROPEFFECT_NONE).
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect);
void ReleaseStgMedium(STGMEDIUM* medium);

#define RegisterClipboardFormat RegisterClipboardFormatW
#define GetClipboardFormatName GetClipboardFormatNameW

namespace platform {
// A data object of the process that keeps what SetData gives it, by format.
HRESULT CreateDataObject(IDataObject** out);

// Makes an object of one class for CoCreateInstance (outer is passed on).
typedef HRESULT (*ComClassMaker)(IUnknown* outer, REFIID iid, void** out);
// Lets CoCreateInstance make objects of the class (layers of their own,
// such as the media graph, register theirs). A later maker replaces one.
void RegisterComClass(const CLSID& clsid, ComClassMaker maker);
}  // namespace platform
