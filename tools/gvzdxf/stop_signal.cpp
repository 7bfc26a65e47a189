// The stop handlers: they only set flags, which is all a signal handler may do. Every stop
// signal is handled the same way, so that none of them ends the program in the middle of a
// save and leaves its replacement file behind.
#include <atomic>
#include <csignal>
#include <initializer_list>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "kit/GvzKitHost.h"
#include "tools/gvzdxf/StopSignal.h"

namespace {

std::atomic<int> gStopSignal{0};  // the first stop signal's number, or 0
std::atomic<int> gWorkEnded{0};

void RequestStop(int signal) {
  int none = 0;
  gStopSignal.compare_exchange_strong(none, signal);
  GvzRequestStop(kGvzStop);
}

#if defined(_WIN32)
constexpr int kInterrupt = 2;  // the numbers of SIGINT and SIGHUP, for the exit status
constexpr int kHangUp = 1;

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: RequestStop(kInterrupt); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The system ends the process when this returns (or after about five seconds):
      // wait a little for the running operations to stop and clean up.
      RequestStop(kHangUp);
      for (int i = 0; i < 40 && gWorkEnded.load() == 0; ++i) Sleep(100);
      return TRUE;
    default: return FALSE;
  }
}
#else
void OnStopSignal(int signal) { RequestStop(signal); }
#endif

}  // namespace

void InstallStopHandler() {
  // Bind the kit's function now, so that the handler calls it without any lookup.
  GvzRequestStop(kGvzGoOn);
#if defined(_WIN32)
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

bool StopWasRequested() { return gStopSignal.load() != 0; }

int StoppedStatus() { return 128 + gStopSignal.load(); }

void NoteWorkEnded() { gWorkEnded.store(1); }
