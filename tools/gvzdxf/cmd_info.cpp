// gvzdxf info: what a DXF file is and what its load gives.
#include <chrono>
#include <cstdio>
#include <string>

#include "plugin/DxfKinds.h"
#include "tools/gvzdxf/Cli.h"
#include "tools/gvzdxf/ImageRecords.h"
#include "tools/gvzdxf/Messages.h"
#include "tools/gvzdxf/NumberText.h"
#include "tools/gvzdxf/PassedOver.h"
#include "tools/gvzdxf/StopSignal.h"

namespace {

// Reports on DXF files one after another: each is identified, loaded through the plug-in and then
// summed up from two sources. PrintSummary counts the records of the locked image, while
// PrintPassedOver goes back to the file by name for what the image lacks. A file that fails gets
// its message on stderr and turns the final status to failed, but the files after it are still
// handled.
std::string PointText(const Pnt3d& p) {
  return "(" + ShortestNumber(p.x) + ", " + ShortestNumber(p.y) + ", " + ShortestNumber(p.z) + ")";
}

// Needs an image whose header is not null, which RunInfo checks before the call.
void PrintSummary(const LockedImage& image) {
  const VectImageHeader* header = image.header();
  int32_t byKind[kDxfKindCount] = {};
  int32_t unknown = 0;
  int32_t withParaMem = 0;
  int32_t patternOutlines = 0;
  for (int32_t i = 0; i < image.recordCount(); ++i) {
    const MetaBlock& r = image.record(i);
    // Looks for the table row of the record's type. k ends at kDxfKindCount when no row has it,
    // and the record then counts as other, so the kinds and other add up to the record count.
    int k = 0;
    while (k < kDxfKindCount && kDxfKindRows[k].imageKind != r.blockType) ++k;
    if (k < kDxfKindCount) {
      ++byKind[k];
    } else {
      ++unknown;
    }
    if (r.paraMem != nullptr) ++withParaMem;
    // Such a record has been counted under its type above as well, so this number is a part of the
    // total and not an addition to it.
    if (r.blockType == kMetaPolyline && GetParamWord(r, kParamPatternOutline) == 1) {
      ++patternOutlines;
    }
  }
  std::printf("  records: %d\n", static_cast<int>(image.recordCount()));
  for (int k = 0; k < kDxfKindCount; ++k) {
    if (byKind[k] == 0) continue;
    std::printf("    %-9s %d\n", kDxfKindRows[k].name, static_cast<int>(byKind[k]));
  }
  if (unknown != 0) std::printf("    %-9s %d\n", "other", static_cast<int>(unknown));
  std::printf("  extents: %s to %s\n", PointText(header->extMin).c_str(),
              PointText(header->extMax).c_str());
  // The vertical extent is negated for display, so a stored -600 prints as 600; widening to 64
  // bits first keeps the negation itself from overflowing.
  std::printf("  device: %d x %d pixels\n", static_cast<int>(header->viewMap.viewportExtX),
              static_cast<int>(-static_cast<int64_t>(header->viewMap.viewportExtY)));
  std::printf("  parameter memory: %d records\n", static_cast<int>(withParaMem));
  if (patternOutlines != 0) {
    std::printf(
        "  HATCHes drawn as their outline, their patterns too dense: %d (a pattern draws at "
        "most %d dashes and dots)\n",
        static_cast<int>(patternOutlines), static_cast<int>(kPatternMaxPieces));
  }
}

// What the drawing holds that the image cannot show.
void PrintPassedOver(const std::string& file) {
  HiddenEntities hidden;
  std::vector<std::pair<std::string, int>> passed = FindPassedOverEntities(file, &hidden);
  int total = 0;
  // The total covers just the entities listed by name; the two counts in hidden get lines of their
  // own below.
  for (const auto& entry : passed) total += entry.second;
  if (total != 0) {
    std::printf("  passed over: %d entities\n", total);
    for (const auto& entry : passed) {
      std::printf("    %-9s %d\n", entry.first.c_str(), entry.second);
    }
  }
  if (hidden.paperSpace != 0) {
    std::printf("  passed over in paper space: %d entities\n", hidden.paperSpace);
  }
  if (hidden.hiddenLayers != 0) {
    std::printf("  passed over on layers that are off or frozen: %d entities\n",
                hidden.hiddenLayers);
  }
}

}  // namespace

int RunInfo(PluginApi* plugin, const std::vector<std::string>& args) {
  CommandLine line;
  int status = kExitOk;
  if (!ParseCommandLine("info", args, kOptSize, &line, &status)) return status;
  if (line.help) {
    PrintCommandHelp("info", kHelpOnStdout);
    return kExitOk;
  }
  if (line.files.empty()) return UsageError("info", "info needs at least one file");
  if (!OpenPlugin(plugin)) return kExitFailed;
  const PluginApi& api = *plugin;
  for (const std::string& file : line.files) {
    if (StopWasRequested()) return kExitFailed;  // Ctrl-C: the files left are not read
    FileInfo info{};
    if (api.fileInfo(file.c_str(), &info) == 0) {
      std::fprintf(stderr, "%s\n", DescribeFailure(file, "identification").c_str());
      status = kExitFailed;
      continue;
    }
    std::printf("%s: DXF file, %u bytes\n", file.c_str(), static_cast<unsigned>(info.fileSize));
    // Stdout may be buffered while stderr is not, so without the flush a load error could appear
    // ahead of the line naming its file.
    std::fflush(stdout);
    auto started = std::chrono::steady_clock::now();
    std::string message;
    HGLOBAL handle = LoadDrawing(api, file, line.width, line.height, &message);
    // Taken before the image is locked or summed up, so the time leaves out the summary and the
    // second reading of the file.
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    if (handle == nullptr) {
      std::fprintf(stderr, "%s\n", message.c_str());
      status = kExitFailed;
      continue;
    }
    LockedImage image(handle);
    if (image.header() == nullptr) {
      std::fprintf(stderr, "gvzdxf: %s: the image cannot be locked\n", file.c_str());
      status = kExitFailed;
      continue;
    }
    PrintSummary(image);
    PrintPassedOver(file);
    std::printf("  loaded in %.1f ms\n", ms);
  }
  return status;
}
