// What the test host's fault commands share: the seams that fail the n-th operation of a
// kind (on Linux the kit's stand-ins, on Windows the import hooks of GvzTestSeams.dll),
// what is live in the plug-in and the kit, a progress that stops, and file helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/GvzKitHost.h"
#include "platform/MemoryTestSeams.h"
#include "platform/TextFileTestSeams.h"
#include "tests/host/FaultPoints.h"
#include "tests/host/HostExports.h"

// What the plug-in and the kit hold between calls: global memory blocks and their locks,
// open files, and (Windows) C runtime heap blocks. A call leaves it as it found it.
struct Live {
  int32_t blocks = 0;
  int32_t locks = 0;
  int32_t files = 0;
  int32_t heap = 0;
  bool operator==(const Live& o) const {
    return blocks == o.blocks && locks == o.locks && files == o.files && heap == o.heap;
  }
};
Live LiveNow();
std::string Describe(const Live& live);

// Makes the seams watch the plug-in library just loaded; false when they cannot.
bool InstallFaultSeams();
// The seams installed and a new scratch folder for a command (in *dir); false, with a
// message, when either fails.
bool PrepareFaultRun(const char* what, std::string* dir);

// An operation kind that can be made to fail, and the code a failed call must report.
struct FaultKind {
  const char* name;
  bool memory;  // a global memory operation, else a file operation
  uint32_t op;
  int32_t code;
  bool mayPass;  // the call may ride it out, and must then give what it gives without it
  bool load;     // swept in loads
  bool save;     // swept in saves
};
// The memory kinds (allocation, reallocation, lock), then the file kinds.
const std::vector<FaultKind>& FaultKinds();
void ArmFault(const FaultKind& kind, int32_t n);  // n = 0 disarms
bool FaultFired(const FaultKind& kind);

// A host progress that counts its reports and stops at report `stopAt` (0: never).
struct StoppingProgress {
  GvzProgress base;
  int32_t calls = 0;
  int32_t stopAt = 0;
  explicit StoppingProgress(int32_t stop = 0);
  uint32_t handle() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)); }
};

std::string ReadBytes(const std::string& path);
bool WriteBytes(const std::string& path, const std::string& bytes);
// A new empty folder of its own under the temporary folder; empty on failure.
std::string NewScratchFolder(const char* what);
// The names in a folder but `except`.
std::vector<std::string> FolderEntries(const std::string& folder, const std::string& except);
void RemoveFolder(const std::string& folder);

// The host commands built on these.
int RunSweep(const Exports& e, int argc, char** argv);
int RunTruncate(const Exports& e, int argc, char** argv);
int RunThreads(const Exports& e, int argc, char** argv);
