// The Ctrl-C handler: it only sets flags, which is all a signal handler may do.
#include <atomic>
#include <csignal>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "kit/GvzKitHost.h"
#include "tools/gvzdxf/StopSignal.h"

namespace {

std::atomic<int> gStopped{0};

#if defined(_WIN32)
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (gStopped.exchange(1) != 0) return FALSE;  // the second: let the system end us
  GvzRequestStop(kGvzStop);
  return TRUE;
}
#else
void OnInterrupt(int) {
  gStopped.store(1);
  GvzRequestStop(kGvzStop);
}
#endif

}  // namespace

void InstallStopHandler() {
  // Bind the kit's function now, so that the handler calls it without any lookup.
  GvzRequestStop(kGvzGoOn);
#if defined(_WIN32)
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;  // the next Ctrl-C is the default one
  sigaction(SIGINT, &action, nullptr);
#endif
}

bool StopWasRequested() { return gStopped.load() != 0; }
