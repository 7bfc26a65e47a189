// The commands of gvzdxf and what they share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gvzdxf/PluginApi.h"

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Each command takes the arguments after its name; it loads the plug-in (OpenPlugin)
// once its arguments are known to be right.
int RunInfo(PluginApi* api, const std::vector<std::string>& args);
int RunConvert(PluginApi* api, const std::vector<std::string>& args);
int RunRender(PluginApi* api, const std::vector<std::string>& args);
int RunDump(PluginApi* api, const std::vector<std::string>& args);

// Loads the plug-in; false after saying why on stderr.
bool OpenPlugin(PluginApi* api);

// Where a usage text goes: asked for, on stdout; after wrong usage, on stderr.
enum HelpStream { kHelpOnStderr, kHelpOnStdout };

// The usage text of a command ("" for the program's own); false for an unknown name.
bool PrintCommandHelp(const std::string& command, HelpStream stream);

// Reads "WxH" (each 1 to 32767); false when it is not that.
bool ParseSize(const std::string& text, int32_t* width, int32_t* height);

// "--name=value" or "--name value": true with the value when args[*i] is that option,
// advancing *i past what it took. *missing is set when the value is absent.
bool TakeOption(const std::vector<std::string>& args, size_t* i, const char* name,
                std::string* value, bool* missing);

// Prints "gvzdxf: <message>" and the command's usage on stderr; returns kExitUsage.
int UsageError(const std::string& command, const std::string& message);

// The options a command was given, and its other arguments in order.
struct CommandLine {
  std::vector<std::string> files;
  int32_t width = 0;  // 0: the plug-in's default view size
  int32_t height = 0;
  std::string outDir;
  int jobs = 1;
  std::string background;
  bool hasBackground = false;
  bool help = false;
};

// Which options a command takes.
enum CommandOption : unsigned {
  kOptSize = 1,
  kOptOutDir = 2,
  kOptJobs = 4,
  kOptBackground = 8,
};

// Parses args for `command`; on a usage error prints it and returns false with
// *status kExitUsage. --help gives true with line->help set.
bool ParseCommandLine(const std::string& command, const std::vector<std::string>& args,
                      unsigned allowed, CommandLine* line, int* status);

// Loads a drawing through the plug-in; nullptr with *message set when it fails.
HGLOBAL LoadDrawing(const PluginApi& api, const std::string& file, int32_t width, int32_t height,
                    std::string* message);
