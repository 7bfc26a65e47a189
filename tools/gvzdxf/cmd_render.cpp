// gvzdxf render: the drawing as an SVG picture.
#include <cstdio>
#include <string>

#include "tools/gvzdxf/Cli.h"
#include "tools/gvzdxf/ImageRecords.h"
#include "tools/gvzdxf/OutputFile.h"
#include "tools/gvzdxf/SvgRenderer.h"
#include "tools/gvzdxf/TextDecode.h"

// Turns one drawing into an SVG file: the options are settled first, then the drawing is loaded,
// rendered into a string in memory and written out in one call. Wrong usage, a bad colour
// included, is reported before the plug-in is opened. The output is not touched until the whole
// picture exists, so a failed load leaves an older file as it was.
int RunRender(PluginApi* plugin, const std::vector<std::string>& args) {
  CommandLine line;
  int status = kExitOk;
  if (!ParseCommandLine("render", args, kOptSize | kOptBackground, &line, &status)) {
    return status;
  }
  if (line.help) {
    PrintCommandHelp("render", kHelpOnStdout);
    return kExitOk;
  }
  if (line.files.size() != 2) return UsageError("render", "render needs IN and OUT.svg");
  SvgOptions options;
  if (line.hasBackground) {
    if (!ParseColour(line.background, &options.background, &options.transparent)) {
      return UsageError("render", "--background '" + line.background + "' is not a colour");
    }
    options.hasBackground = true;
  }
  if (!OpenPlugin(plugin)) return kExitFailed;
  const PluginApi& api = *plugin;
  const std::string& in = line.files[0];
  const std::string& out = line.files[1];
  options.codePage = ReadDrawingCodePage(in);
  std::string message;
  HGLOBAL handle = LoadDrawing(api, in, line.width, line.height, &message);
  if (handle == nullptr) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitFailed;
  }
  // Declared outside the block so that the text outlives the LockedImage, which is gone before the
  // file is written.
  std::string svg;
  {
    LockedImage image(handle);
    if (image.header() == nullptr) {
      std::fprintf(stderr, "gvzdxf: %s: the image cannot be locked\n", in.c_str());
      return kExitFailed;
    }
    svg = RenderSvg(image.header(), image.recordCount(), options);
  }
  std::string error;
  if (!WriteWholeFile(out, svg, &error)) {
    std::fprintf(stderr, "gvzdxf: %s: cannot write the picture: %s\n", out.c_str(), error.c_str());
    return kExitFailed;
  }
  std::printf("%s -> %s\n", in.c_str(), out.c_str());
  return kExitOk;
}
