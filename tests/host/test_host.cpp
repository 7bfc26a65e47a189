// gvz_test_host: loads the plug-in library at run time and exercises its exports.
//
//   gvz_test_host check SAMPLE.dxf    exports by name (and on Windows by ordinal), the
//                                     identification of a sample and of a missing file
//   gvz_test_host load FILE...        loads each file and prints an image summary
//   gvz_test_host dump FILE...        loads each file and prints the whole image: every
//                                     byte of the header and of each record, and of each
//                                     block a record owns, in hex (addresses zeroed)
//   gvz_test_host digest FILE...      the same, one hash of that dump per file
//   gvz_test_host save IN OUT         loads IN and saves it as OUT
//   gvz_test_host saves DIR FILE...   loads and saves each file as DIR/<n>-<name>
//   gvz_test_host sweep FILE...       fault sweeps of each file's load and save
//   gvz_test_host truncate FILE...    loads of the prefixes of each file
//   gvz_test_host threads N ROUNDS FILE...  N threads loading and saving them at once
//                                     (the last three: host_sweeps.cpp, host_threads.cpp)
//
// A FILE argument @LIST stands for the files named in LIST, one a line (a Windows command
// line holds at most 32767 characters). Before the command, `--x87 24|53|64` sets the precision of
// the x87 control word, as a host may do before it calls the plug-in. Exit status 0 when every
// check passed. The output is the same on both builds, so the Windows DLL's results can be compared
// with the Linux library's.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <float.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <fpu_control.h>
#endif

#include "kit/GvzKitHost.h"
#include "plugin/DxfAttachData.h"
#include "plugin/DxfRecords.h"
#include "plugin/GvzCom.h"
#include "tests/host/HostExports.h"
#include "tests/host/HostFaults.h"

namespace {

int gFailures = 0;

void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++gFailures;
}

int RunCheck(const Exports& e, const char* sample) {
  Check(e.info != nullptr && e.load != nullptr && e.save != nullptr, "exports found by name");
#if defined(_WIN32)
  Check(ExportByOrdinal(1) == reinterpret_cast<void*>(e.info), "_GVDxfFileInfo is ordinal 1");
  Check(ExportByOrdinal(2) == reinterpret_cast<void*>(e.load), "_GVDxfFileLoad is ordinal 2");
  Check(ExportByOrdinal(3) == reinterpret_cast<void*>(e.save), "_GVDxfFileSave is ordinal 3");
  Check(ExportByOrdinal(4) == nullptr, "no ordinal 4");
  Check(ExportByName("_GVDxfFileInfo@8") == nullptr, "no decorated names exported");
#endif
  unsigned char raw[sizeof(FileInfo)];
  std::memset(raw, 0xAB, sizeof raw);
  SetErrorStatus(9);
  int32_t result = e.info(sample, reinterpret_cast<FileInfo*>(raw));
  Check(result == 1 && GetErrorStatus() == 0, "sample identified, error status 0");
  FileInfo info;
  std::memcpy(&info, raw, sizeof info);
  Check(info.kind == 22 && info.word32 == 1 && info.word0 == 0 && info.word30 == 0,
        "FileInfo fields 0, 28, 30, 32");
  Check(raw[2] == 0xAB && raw[3] == 0xAB && raw[34] == 0xAB && raw[35] == 0xAB,
        "FileInfo bytes 2-3 and 34-35 untouched");
  Check(static_cast<int32_t>(info.fileSize) == DataFileNameSize(sample), "FileInfo size");
  SetErrorStatus(0);
  Check(e.info("no-such-drawing.dxf", &info) == 0 && GetErrorStatus() == 6,
        "missing file refused with error 6");
  return gFailures == 0 ? 0 : 1;
}

void PrintSummary(const char* file, HGLOBAL image) {
  auto* header = static_cast<const VectImageHeader*>(GlobalLock(image));
  if (header == nullptr) {
    std::printf("%s: cannot lock the image\n", file);
    ++gFailures;
    return;
  }
  std::map<int32_t, int> types;
  for (int32_t i = 0; i < header->blockCount; ++i) ++types[MetaBlockAt(header, i)->blockType];
  std::printf("%s: %d records; extents %.6f %.6f %.6f %.6f; device %d x %d;", file,
              static_cast<int>(header->blockCount), header->extMin.x, header->extMin.y,
              header->extMax.x, header->extMax.y, static_cast<int>(header->viewMap.viewportExtX),
              static_cast<int>(-header->viewMap.viewportExtY));
  for (const auto& t : types) std::printf(" %d:%d", static_cast<int>(t.first), t.second);
  std::printf("\n");
  GlobalUnlock(image);
}

int RunLoad(const Exports& e, int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    HGLOBAL image = e.load(argv[i], 0, 0, 0, 0, 0, 0);
    if (image == nullptr) {
      std::printf("%s: load failed with error %d\n", argv[i], static_cast<int>(GetErrorStatus()));
      ++gFailures;
      continue;
    }
    PrintSummary(argv[i], image);
    _GVFreeVectImage(image);
  }
  return gFailures == 0 ? 0 : 1;
}

// The precision bits of the x87 control word: 24, 53 or 64; 1 when it was set.
bool SetX87Precision(int bits) {
#if defined(_WIN32)
  unsigned int pc = bits == 24 ? _PC_24 : bits == 53 ? _PC_53 : _PC_64;
  _controlfp(pc, _MCW_PC);
  return (_controlfp(0, 0) & _MCW_PC) == pc;
#else
  fpu_control_t pc = bits == 24 ? _FPU_SINGLE : bits == 53 ? _FPU_DOUBLE : _FPU_EXTENDED;
  fpu_control_t cw;
  _FPU_GETCW(cw);
  cw = static_cast<fpu_control_t>((cw & ~_FPU_EXTENDED) | pc);
  _FPU_SETCW(cw);
  fpu_control_t now;
  _FPU_GETCW(now);
  return (now & _FPU_EXTENDED) == pc;
#endif
}

void AppendHex(std::string* out, const void* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    *out += kDigits[bytes[i] >> 4];
    *out += kDigits[bytes[i] & 15];
  }
}

// A block that a record owns, by its locked address: its size and its bytes, with the
// bytes at `maskOffset` (an address inside it) zeroed.
void AppendBlock(std::string* out, const char* name, const void* address,
                 uint32_t maskOffset = UINT32_MAX) {
  if (address == nullptr) return;
  HGLOBAL h = GlobalHandle(address);
  uint32_t size = h != nullptr ? static_cast<uint32_t>(GlobalSize(h)) : 0;
  std::string bytes(static_cast<const char*>(address), size);
  if (maskOffset != UINT32_MAX && maskOffset + sizeof(void*) <= size) {
    std::memset(&bytes[maskOffset], 0, sizeof(void*));
  }
  *out += ' ';
  *out += name;
  *out += ' ' + std::to_string(size) + ' ';
  AppendHex(out, bytes.data(), bytes.size());
}

// Every byte of the image that does not depend on where memory lies.
std::string DumpImage(HGLOBAL image) {
  auto* header = static_cast<const VectImageHeader*>(GlobalLock(image));
  if (header == nullptr) return "cannot lock the image\n";
  std::string out = "header ";
  AppendHex(&out, header, kVectHeaderSize);
  out += '\n';
  for (int32_t i = 0; i < header->blockCount; ++i) {
    MetaBlock r;
    std::memcpy(&r, MetaBlockAt(header, i), sizeof r);
    void* drawPoints = nullptr;
    std::memcpy(&drawPoints, r.kit304, sizeof drawPoints);
    void* paraMem = r.paraMem;
    void* attach = r.attachData;
    std::memset(r.kit304, 0, sizeof r.kit304);
    r.paraMem = nullptr;
    r.attachData = nullptr;
    out += "record " + std::to_string(i) + ' ';
    AppendHex(&out, &r, sizeof r);
    AppendBlock(&out, "paraMem", paraMem);
    AppendBlock(&out, "drawPoints", drawPoints);
    AppendBlock(&out, "attach", attach,
                r.blockType == kMetaPolyline ? offsetof(DxfPolylineHead, vertices) : UINT32_MAX);
    out += '\n';
  }
  GlobalUnlock(image);
  return out;
}

// FNV-1a, 64 bits.
uint64_t Hash(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

int RunDump(const Exports& e, int argc, char** argv, bool digest) {
  for (int i = 0; i < argc; ++i) {
    HGLOBAL image = e.load(argv[i], 0, 0, 0, 0, 0, 0);
    if (image == nullptr) {
      std::printf("%s: load failed with error %d\n", argv[i], static_cast<int>(GetErrorStatus()));
      continue;
    }
    std::string dump = DumpImage(image);
    _GVFreeVectImage(image);
    if (digest) {
      std::printf("%s: %016llx\n", argv[i], static_cast<unsigned long long>(Hash(dump)));
    } else {
      std::printf("== %s\n%s", argv[i], dump.c_str());
    }
  }
  return 0;
}

int RunSave(const Exports& e, const char* in, const char* out) {
  HGLOBAL image = e.load(in, 0, 0, 0, 0, 0, 0);
  if (image == nullptr) {
    std::printf("%s: load failed with error %d\n", in, static_cast<int>(GetErrorStatus()));
    return 1;
  }
  int32_t saved = e.save(out, image, 0, 0, 0, 0);
  int32_t code = GetErrorStatus();
  _GVFreeVectImage(image);
  if (saved == 0) {
    std::printf("%s: save failed with error %d\n", out, static_cast<int>(code));
    return 1;
  }
  std::printf("%s: saved\n", out);
  return 0;
}

// Saves each file as dir/<n>-<name>; a failed load or save is reported, the rest go on.
int RunSaves(const Exports& e, const char* dir, int argc, char** argv) {
  int failures = 0;
  for (int i = 0; i < argc; ++i) {
    std::string name = argv[i];
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    std::string out = std::string(dir) + "/" + std::to_string(i) + "-" + name;
    if (RunSave(e, argv[i], out.c_str()) != 0) ++failures;
  }
  return failures == 0 ? 0 : 1;
}

// The arguments with each @LIST replaced by the lines of LIST.
std::vector<char*> ExpandLists(int argc, char** argv, std::vector<std::string>* names) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (argv[i][0] != '@') {
      names->push_back(argv[i]);
      continue;
    }
    FILE* list = std::fopen(argv[i] + 1, "rb");
    if (list == nullptr) {
      std::printf("FAILED: cannot read the list %s\n", argv[i] + 1);
      continue;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, list) != nullptr) {
      std::string name = line;
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      if (!name.empty()) names->push_back(name);
    }
    std::fclose(list);
  }
  for (std::string& name : *names) args.push_back(&name[0]);
  args.push_back(nullptr);
  return args;
}

constexpr char kUsage[] =
    "usage: gvz_test_host [--x87 24|53|64] check SAMPLE | load FILE... | dump FILE... |\n"
    "       digest FILE... | save IN OUT | saves DIR FILE... | sweep [--full N] FILE... |\n"
    "       truncate [--full BYTES] FILE... | threads N ROUNDS FILE...\n";

}  // namespace

int main(int argc, char** argv) {
  GvzSetProgressBar(kGvzBarOff);
  if (argc >= 3 && std::strcmp(argv[1], "--x87") == 0) {
    int bits = std::atoi(argv[2]);
    if ((bits != 24 && bits != 53 && bits != 64) || !SetX87Precision(bits)) {
      std::printf("FAILED: cannot set the x87 precision to %s bits\n", argv[2]);
      return 2;
    }
    argc -= 2;
    argv += 2;
  }
  std::vector<std::string> names;
  std::vector<char*> args = ExpandLists(argc, argv, &names);
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();
  Exports e;
  if (argc < 2 || !FindExports(&e)) {
    std::printf("%s", kUsage);
    return 2;
  }
  const char* command = argv[1];
  if (std::strcmp(command, "check") == 0 && argc == 3) return RunCheck(e, argv[2]);
  if (std::strcmp(command, "load") == 0) return RunLoad(e, argc - 2, argv + 2);
  if (std::strcmp(command, "dump") == 0) return RunDump(e, argc - 2, argv + 2, false);
  if (std::strcmp(command, "digest") == 0) return RunDump(e, argc - 2, argv + 2, true);
  if (std::strcmp(command, "save") == 0 && argc == 4) return RunSave(e, argv[2], argv[3]);
  if (std::strcmp(command, "saves") == 0 && argc >= 3)
    return RunSaves(e, argv[2], argc - 3, argv + 3);
  if (std::strcmp(command, "sweep") == 0) return RunSweep(e, argc - 2, argv + 2);
  if (std::strcmp(command, "truncate") == 0) return RunTruncate(e, argc - 2, argv + 2);
  if (std::strcmp(command, "threads") == 0) return RunThreads(e, argc - 2, argv + 2);
  std::printf("%s", kUsage);
  return 2;
}
