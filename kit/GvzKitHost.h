// What the kit offers its hosts (the CLI, the test hosts) beyond the plug-in's interface.
#pragma once

#include <cstdint>

#include "platform/GvzCall.h"

// A host's own progress object. A nonzero progress handle is the address of one; the kit's
// PercentProgress hands each call to it and returns its answer (0 stops the load or save).
struct GvzProgress {
  int32_t(GVAPI* report)(GvzProgress* self, int32_t current, int32_t total, int32_t firstPercent,
                         int32_t lastPercent);
};

// The values of GvzRequestStop and GvzSetProgressBar.
constexpr int32_t kGvzGoOn = 0;
constexpr int32_t kGvzStop = 1;
constexpr int32_t kGvzBarOff = 0;
constexpr int32_t kGvzBarOn = 1;

extern "C" {
// The error status of this thread, as the last SetErrorStatus left it.
GVZCOM_API int32_t GVAPI GetErrorStatus(void);
// Line number (1-based) of the last line the line readers read on this thread, kept when
// the file buffer is freed; 0 when nothing was read.
GVZCOM_API int32_t GVAPI GetLastLineNumber(void);
// For a buffer read as binary data (NoteDataRead): the byte offset noted last, kept when
// the file buffer is freed; -1 when the buffer was read as lines, or nothing was noted.
// GetLastLineNumber is then 0.
GVZCOM_API int32_t GVAPI GetLastDataOffset(void);
// Asks every running load or save to stop at its next progress report (Ctrl-C,
// kGvzStop); kGvzGoOn clears.
GVZCOM_API void GVAPI GvzRequestStop(int32_t stop);
// The kit's own progress display: kGvzBarOn draws a bar on stderr while a dialog is open.
GVZCOM_API void GVAPI GvzSetProgressBar(int32_t enabled);

// Test seams of the progress dialog, per thread.
struct GvzDialogStats {
  int32_t opens;         // PercentDlgOpen calls that succeeded
  int32_t closes;        // PercentDlgClose calls
  int32_t openFailures;  // PercentDlgOpen calls that failed
  uint32_t lastArgs[3];  // the arguments of the last PercentDlgOpen
};
GVZCOM_API GvzDialogStats GVAPI GvzGetDialogStats(void);
GVZCOM_API void GVAPI GvzResetDialogStats(void);
// 1 makes every PercentDlgOpen on this thread fail until reset with 0.
GVZCOM_API void GVAPI GvzFailDialogOpen(int32_t fail);
}
