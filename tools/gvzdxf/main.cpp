// gvzdxf: a command-line host of the DXF plug-in.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/gvzdxf/Cli.h"
#include "tools/gvzdxf/StopSignal.h"

int main(int argc, char** argv) {
  std::string command = argc >= 2 ? argv[1] : "";
  if (command.empty() || command == "--help" || command == "-h" || command == "help") {
    PrintCommandHelp("", command.empty() ? kHelpOnStderr : kHelpOnStdout);
    return command.empty() ? kExitUsage : kExitOk;
  }
  if (command == "--version") {
    std::printf("gvzdxf %s\n", GVZ_VERSION);
    return kExitOk;
  }
  using Runner = int (*)(PluginApi*, const std::vector<std::string>&);
  Runner run = nullptr;
  if (command == "info") run = RunInfo;
  if (command == "convert") run = RunConvert;
  if (command == "render") run = RunRender;
  if (command == "dump") run = RunDump;
  if (run == nullptr) return UsageError("", "unknown command '" + command + "'");

  std::vector<std::string> args(argv + 2, argv + argc);
  PluginApi api;
  api.program = argv[0];
  InstallStopHandler();
  int status = run(&api, args);
  NoteWorkEnded();
  // A run that a stop cut short says so.
  return StopWasRequested() && status != kExitOk ? StoppedStatus() : status;
}
