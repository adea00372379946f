// The program Monitor: the one application object and the framework's
// start on it.
#include "mfc/WinApp.h"
#include "monitor/MonitorApp.h"

static CMonitorApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
