// gvzdxf dump: the loaded image as JSON, one record a line (ImageJson).
#include <cstdio>
#include <string>

#include "tools/gvzdxf/Cli.h"
#include "tools/gvzdxf/ImageJson.h"
#include "tools/gvzdxf/ImageRecords.h"
#include "tools/gvzdxf/TextDecode.h"

// Loads one drawing and writes its image to stdout as JSON. The code page is read from the file
// itself before the load and handed to ImageJson with the locked image's header. Each step that
// fails ends the command before any JSON is printed.
int RunDump(PluginApi* plugin, const std::vector<std::string>& args) {
  CommandLine line;
  int status = kExitOk;
  if (!ParseCommandLine("dump", args, kOptSize, &line, &status)) return status;
  if (line.help) {
    PrintCommandHelp("dump", kHelpOnStdout);
    return kExitOk;
  }
  if (line.files.size() != 1) return UsageError("dump", "dump needs one file");
  if (!OpenPlugin(plugin)) return kExitFailed;
  const PluginApi& api = *plugin;
  const std::string& in = line.files[0];
  int codePage = ReadDrawingCodePage(in);
  std::string message;
  HGLOBAL handle = LoadDrawing(api, in, line.width, line.height, &message);
  if (handle == nullptr) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitFailed;
  }
  LockedImage image(handle);
  if (image.header() == nullptr) {
    std::fprintf(stderr, "gvzdxf: %s: the image cannot be locked\n", in.c_str());
    return kExitFailed;
  }
  std::fputs(ImageJson(image.header(), image.recordCount(), codePage).c_str(), stdout);
  std::fputc('\n', stdout);
  // Buffered output may fail only when it is flushed, on a full disk for instance, so the status
  // waits for the flush.
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? kExitOk : kExitFailed;
}
