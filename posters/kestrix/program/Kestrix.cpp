// The program Kestrix: the one application object and the framework's start
// on it.
#include "kestrix/KestrixApp.h"
#include "mfc/WinApp.h"

static CKestrixApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
