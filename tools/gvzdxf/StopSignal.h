// Ctrl-C: the first asks every running load and save to stop (they fail with error 1 and
// leave no output file); a second one ends the program at once.
#pragma once

void InstallStopHandler();
// True once Ctrl-C was pressed.
bool StopWasRequested();
