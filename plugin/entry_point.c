/* The library's entry point: it does nothing and reports success for every reason. */
#if defined(_WIN32)
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
#else
/* Nothing to do on Linux; this file keeps the shared library's own source list non-empty. */
typedef int gvz_entry_point_unused;
#endif
