// The program Ovelle: the one application object, made before the entry
// point runs, and the framework's start on it.
#include "mfc/WinApp.h"
#include "shell/OvelleApp.h"

static COvelleApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
