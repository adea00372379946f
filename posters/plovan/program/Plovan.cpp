// The program Plovan: the one application object and the framework's start
// on it.
#include <cstdio>
#include <cstdlib>

#include "mfc/WinApp.h"
#include "plovan/PlovanApp.h"
#include "plovan/PlovanView.h"

static CPlovanApp theApp;

int main(int argc, char** argv) {
  const int code = AfxWinMain(argc, argv);
  // A worker may still wait for the service when the frame closes: nobody
  // wants its answer any more, and the program ends without waiting for it
  // or tearing the libraries down under it.
  if (CPlovanView::RunningWorkers() > 0) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
