// The program Plovan: the one application object and the framework's start
// on it.
#include "mfc/WinApp.h"
#include "plovan/PlovanApp.h"

static CPlovanApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
