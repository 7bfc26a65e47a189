// The benchmark's host of the plug-in: loads it as any host does and times its exports
// alone, in user CPU and wall-clock seconds, so that nothing of a tool's own work (the
// summaries and scans of gvzdxf) is counted in.
//   timing_host load FILE...     identifies and loads each file in turn and frees its image
//   timing_host save FILE OUT    loads FILE, then saves its image as OUT
// Prints one line of key=value pairs: the seconds of the loads (and of the save), and what
// the images held (records, TEXT records, polyline vertices), counted outside the timing.
// A file that fails to load is counted in `failed`; the save's failure fails the program.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/gvzdxf/ImageRecords.h"
#include "tools/gvzdxf/PluginApi.h"

namespace {

struct Clock {
  double user = 0.0;  // user CPU seconds of the process so far
  double wall = 0.0;  // a steady clock's seconds
};

Clock Now() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  Clock now;
  now.user = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
  now.wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return now;
}

struct Spent {
  double user = 0.0;
  double wall = 0.0;
  void Add(const Clock& from, const Clock& to) {
    user += to.user - from.user;
    wall += to.wall - from.wall;
  }
};

struct Contents {
  long records = 0;
  long texts = 0;
  long vertices = 0;
};

void Count(const LockedImage& image, Contents* contents) {
  contents->records += image.recordCount();
  for (int32_t i = 0; i < image.recordCount(); ++i) {
    const MetaBlock& record = image.record(i);
    if (record.blockType == kMetaText) ++contents->texts;
    if (record.blockType == kMetaPolyline) {
      int32_t points = 0;
      RecordPoints(record, &points);
      contents->vertices += points;
    }
  }
}

// The image of one timed load, or null. The file is identified first, as a host does,
// outside the timing.
HGLOBAL TimedLoad(const PluginApi& api, const char* path, Spent* load) {
  FileInfo info{};
  if (!api.fileInfo(path, &info)) return nullptr;
  const Clock from = Now();
  HGLOBAL image = api.fileLoad(path, 0, 0, 0, 0, 0, 0);
  load->Add(from, Now());
  return image;
}

int Load(const PluginApi& api, int count, char** paths) {
  Spent load;
  Contents contents;
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    HGLOBAL image = TimedLoad(api, paths[i], &load);
    if (image == nullptr) {
      ++failed;
      continue;
    }
    LockedImage locked(image);  // frees the image
    Count(locked, &contents);
  }
  std::printf(
      "load_user=%.6f load_wall=%.6f records=%ld texts=%ld vertices=%ld files=%d failed=%d\n",
      load.user, load.wall, contents.records, contents.texts, contents.vertices, count, failed);
  return 0;
}

int Save(const PluginApi& api, const char* path, const char* out) {
  Spent load;
  HGLOBAL image = TimedLoad(api, path, &load);
  if (image == nullptr) {
    std::fprintf(stderr, "timing_host: %s: the load failed\n", path);
    return 1;
  }
  Spent save;
  const Clock from = Now();
  const int32_t saved = api.fileSave(out, image, 0, 0, 0, 0);
  save.Add(from, Now());
  _GVFreeVectImage(image);
  if (!saved) {
    std::fprintf(stderr, "timing_host: %s: the save failed\n", out);
    return 1;
  }
  std::printf("load_user=%.6f load_wall=%.6f save_user=%.6f save_wall=%.6f\n", load.user, load.wall,
              save.user, save.wall);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool load = argc >= 3 && std::strcmp(argv[1], "load") == 0;
  const bool save = argc == 4 && std::strcmp(argv[1], "save") == 0;
  if (!load && !save) {
    std::fprintf(stderr, "usage: timing_host load FILE... | timing_host save FILE OUT\n");
    return 2;
  }
  PluginApi api;
  api.program = argv[0];
  std::string error;
  if (!LoadPlugin(&api, &error)) {
    std::fprintf(stderr, "timing_host: %s\n", error.c_str());
    return 1;
  }
  return load ? Load(api, argc - 2, argv + 2) : Save(api, argv[2], argv[3]);
}
