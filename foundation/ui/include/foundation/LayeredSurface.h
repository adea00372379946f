// What a layered window with a picture of its own (the message box, the
// About box) holds while it is up: user32, whose UpdateLayeredWindow it
// looks up at run time, the screen's DC, and a memory DC compatible with it
// that the window's picture is drawn into.
#pragma once

#include "mfc/Afx.h"

// Loads user32, takes the screen's DC and makes memory compatible with it.
void OpenLayeredSurface(HMODULE& user32, CDC*& screen, CDC& memory);
// Gives back the screen's DC and user32 (either may be missing).
void CloseLayeredSurface(HMODULE& user32, CDC*& screen);
// Shows width × height pixels of memory, with their alpha, as wnd at its
// place on the screen. FALSE when user32 has no UpdateLayeredWindow.
BOOL PresentLayered(HMODULE user32, CWnd* wnd, CDC* screen, CDC& memory, int width, int height);
