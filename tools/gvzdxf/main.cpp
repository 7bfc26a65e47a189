// gvzdxf: a command-line host of the DXF plug-in.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/gvzdxf/PluginApi.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: gvzdxf info FILE...\n"
               "       gvzdxf --version\n"
               "\n"
               "  info   identify each DXF file and load it, then print what it holds\n");
}

// Says why a file failed, with the line where reading stopped when there is one.
void ReportFailure(const char* file, const char* what) {
  int32_t code = GetErrorStatus();
  std::string reason = DescribeError(code);
  if (code == 6) {
    int32_t handle = DataFileReadOpen(file);
    if (handle == -1) {
      reason = "cannot open the file";
    } else {
      if (DataFileSize(handle) == 0) {
        reason = "the file is empty";
      } else if (GetVectFileType(handle) == 5) {
        reason = "binary DXF is not supported";
      }
      DataFileClose(handle);
    }
  }
  int32_t line = GetLastLineNumber();
  if ((code == 2 || code == 6) && line > 0 && reason == DescribeError(code)) {
    std::fprintf(stderr, "gvzdxf: %s: line %d: %s failed: %s (error %d)\n", file,
                 static_cast<int>(line), what, reason.c_str(), static_cast<int>(code));
  } else {
    std::fprintf(stderr, "gvzdxf: %s: %s failed: %s (error %d)\n", file, what, reason.c_str(),
                 static_cast<int>(code));
  }
}

int RunInfo(const PluginApi& api, int argc, char** argv) {
  if (argc < 1) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  int status = kExitOk;
  for (int i = 0; i < argc; ++i) {
    const char* file = argv[i];
    FileInfo info{};
    if (api.fileInfo(file, &info) == 0) {
      ReportFailure(file, "identification");
      status = kExitFailed;
      continue;
    }
    std::printf("%s: DXF file, %u bytes\n", file, static_cast<unsigned>(info.fileSize));
    auto started = std::chrono::steady_clock::now();
    HGLOBAL image = api.fileLoad(file, 0, 0, 0, 0, 0, 0);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                          started)
                    .count();
    if (image == nullptr) {
      ReportFailure(file, "load");
      status = kExitFailed;
      continue;
    }
    std::printf("  loaded in %.1f ms\n", ms);
    _GVFreeVectImage(image);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? kExitUsage : kExitOk;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("gvzdxf %s\n", GVZ_VERSION);
    return kExitOk;
  }
  PluginApi api;
  std::string error;
  if (!LoadPlugin(argv[0], &api, &error)) {
    std::fprintf(stderr, "gvzdxf: %s\n", error.c_str());
    return kExitFailed;
  }
  if (std::strcmp(argv[1], "info") == 0) return RunInfo(api, argc - 2, argv + 2);
  std::fprintf(stderr, "gvzdxf: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return kExitUsage;
}
