// Whether standard error is a terminal (progress bars are drawn only there).
#pragma once

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
inline bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }
#else
#include <unistd.h>
inline bool StderrIsTerminal() { return isatty(fileno(stderr)) != 0; }
#endif
