// The options every command shares, and the load they all start with.
#include <cstdio>
#include <string>

#include "tools/gvzdxf/Cli.h"
#include "tools/gvzdxf/Messages.h"

// Turns the arguments into a CommandLine, and wraps the opening of the plug-in and the loading of
// a drawing so that a failure yields a message. ParseCommandLine walks the arguments once, with
// TakeOption moving the index past each option it uses. On false, *status holds the exit status
// and the usage error is already printed, so the caller just returns it.
bool ParseCommandLine(const std::string& command, const std::vector<std::string>& args,
                      unsigned allowed, CommandLine* line, int* status) {
  *status = kExitOk;
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size();) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as file names, as does everything after "--".
    if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
      line->files.push_back(arg);
      ++i;
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      ++i;
      continue;
    }
    // Help ends the parsing at once, so later arguments go unchecked; callers must test line->help
    // before they count files.
    if (arg == "--help" || arg == "-h") {
      line->help = true;
      return true;
    }
    std::string value;
    bool missing = false;
    auto fail = [&](const std::string& message) {
      *status = UsageError(command, message);
      return false;
    };
    // The allowed bit is tested first, so an option of another command, such as --jobs given to
    // info, falls through to the unknown option error.
    if ((allowed & kOptSize) != 0 && TakeOption(args, &i, "--size", &value, &missing)) {
      if (missing) return fail("--size needs a value such as 1024x768");
      if (!ParseSize(value, &line->width, &line->height)) {
        return fail("--size '" + value + "' is not WxH with W and H from 1 to 32767");
      }
    } else if ((allowed & kOptOutDir) != 0 && TakeOption(args, &i, "--out-dir", &value, &missing)) {
      if (missing || value.empty()) return fail("--out-dir needs a directory");
      line->outDir = value;
    } else if ((allowed & kOptJobs) != 0 && TakeOption(args, &i, "--jobs", &value, &missing)) {
      if (missing) return fail("--jobs needs a number");
      int jobs = 0;
      // Two characters at most keep jobs small; a non-digit may spoil the sum, but ok is then
      // false and the sum is not used.
      bool ok = !value.empty() && value.size() <= 2;
      for (char c : value) {
        if (c < '0' || c > '9') ok = false;
        jobs = jobs * 10 + (c - '0');
      }
      if (!ok || jobs < 1 || jobs > 64) return fail("--jobs '" + value + "' is not 1 to 64");
      line->jobs = jobs;
    } else if ((allowed & kOptBackground) != 0 &&
               TakeOption(args, &i, "--background", &value, &missing)) {
      if (missing) return fail("--background needs a colour");
      line->background = value;
      line->hasBackground = true;
    } else {
      return fail("unknown option '" + arg + "'");
    }
  }
  return true;
}

HGLOBAL LoadDrawing(const PluginApi& api, const std::string& file, int32_t width, int32_t height,
                    std::string* message) {
  HGLOBAL image = api.fileLoad(file.c_str(), width, height, 0, 0, 0, 0);
  // *message is written only on failure, so a null result is the sign to look at it.
  if (image == nullptr) *message = DescribeFailure(file, "load");
  return image;
}

bool OpenPlugin(PluginApi* api) {
  std::string error;
  if (LoadPlugin(api, &error)) return true;
  std::fprintf(stderr, "gvzdxf: %s\n", error.c_str());
  return false;
}
