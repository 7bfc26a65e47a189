// Stopping: Ctrl-C, SIGTERM and SIGHUP (on Windows Ctrl-C, Ctrl-Break and the closing of
// the console) each ask every running load and save to stop, however often they come: the
// operations fail with error 1, leave no output file behind, and the program ends with the
// status of the first such signal (StoppedStatus).
#pragma once

void InstallStopHandler();
// True once a stop was asked for.
bool StopWasRequested();
// The exit status of a stopped run: 128 and the first stop signal's number (130 for
// Ctrl-C, 143 for SIGTERM, 129 for SIGHUP; on Windows 130, or 129 when the console closed).
int StoppedStatus();
// Tells a waiting console handler (Windows) that the work has ended.
void NoteWorkEnded();
