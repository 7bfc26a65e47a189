// Every sample drawing (tests/data, examples) under every fault: the k-th allocation,
// reallocation and lock of its load and of its save fail, the k-th file operation of its
// save fails, the k-th progress report stops either; and every prefix of it is loaded.
// Each failure reports its code, nothing stays allocated (the leak check of every test),
// no file is left beside the target and the target keeps its bytes. Small drawings are
// swept at every point; large ones at a stride that still takes the first and the last
// points, so that the sweeps stay fast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/MemoryTestSeams.h"
#include "platform/TextFileTestSeams.h"
#include "plugin/DxfPlugin.h"
#include "tests/host/FaultPoints.h"
#include "tests/support/TestSupport.h"
#include "tools/gvzdxf/ImageJson.h"
#include "tools/gvzdxf/ImageRecords.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kFullSweep = 400;     // points swept one by one, at most
constexpr size_t kFullPrefixes = 8192;  // drawings this small are cut at every byte

std::vector<std::string> Samples() {
  std::vector<std::string> paths;
  for (const char* root : {GVZ_SOURCE_DIR "/tests/data", GVZ_SOURCE_DIR "/examples"}) {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (e.is_regular_file() && e.path().extension() == ".dxf") paths.push_back(e.path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<int32_t> Points(int32_t count) { return FaultPoints(count, kFullSweep); }

class Sample : public testing::TestWithParam<std::string> {
 protected:
  HGLOBAL Load(uint32_t progress = 0) const {
    SetErrorStatus(-1);
    return _GVDxfFileLoad(GetParam().c_str(), 0, 0, progress, 0, 0, 0);
  }
};

const struct {
  uint32_t op;
  const char* name;
} kMemoryOps[] = {
    {kGvzMemAlloc, "allocation"}, {kGvzMemReAlloc, "reallocation"}, {kGvzMemLock, "lock"}};

// The image as JSON text; the image is freed.
std::string ImageText(HGLOBAL handle) {
  LockedImage image(handle);
  return image.header() != nullptr ? ImageJson(image.header(), image.recordCount(), 0) : "";
}

// Every failed memory operation fails the load with error 3, except the allocation or the
// lock of the block cache, which the load can do without: it then gives the same image.
TEST_P(Sample, LoadFailsWithError3AtEveryFailedMemoryOperation) {
  HGLOBAL clean = Load();
  ASSERT_NE(clean, nullptr) << GetErrorStatus();
  const std::string cleanImage = ImageText(clean);
  for (const auto& op : kMemoryOps) {
    int32_t count = CountOperations([&](int32_t n) {
      GvzMemFailNth(op.op, n);
      HGLOBAL image = Load();
      bool fired = GvzMemFaultFired() != 0;
      GvzMemFailNth(0, 0);
      if (image != nullptr) _GVFreeVectImage(image);
      return fired;
    });
    int32_t doneWithout = 0;  // loads that did without the failed operation
    for (int32_t k : Points(count)) {
      SCOPED_TRACE(testing::Message() << op.name << " " << k << " of " << count);
      GvzMemFailNth(op.op, k);
      HGLOBAL image = Load();
      GvzMemFailNth(0, 0);
      if (image != nullptr) {
        ++doneWithout;
        EXPECT_TRUE(ImageText(image) == cleanImage);
      } else {
        EXPECT_EQ(GetErrorStatus(), 3);
      }
    }
    EXPECT_LE(doneWithout, 1) << op.name;
  }
}

TEST_P(Sample, LoadStopsWithError1AtEveryProgressReport) {
  RecordingProgress counting;
  HGLOBAL clean = Load(counting.handle());
  ASSERT_NE(clean, nullptr);
  _GVFreeVectImage(clean);
  for (int32_t k : Points(counting.calls)) {
    SCOPED_TRACE(k);
    RecordingProgress progress;
    progress.stopAt = k;
    HGLOBAL image = Load(progress.handle());
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(GetErrorStatus(), 1);
    EXPECT_EQ(progress.calls, k);  // no report after the stop
    if (image != nullptr) _GVFreeVectImage(image);
  }
}

// A save that fails at any memory or file operation or stops at any report reports its
// code, leaves the target with its old bytes and nothing beside it.
TEST_P(Sample, SaveFailsCleanlyAtEveryFaultAndStop) {
  HGLOBAL image = Load();
  ASSERT_NE(image, nullptr);
  std::string dir = TempPath("-dir");
  fs::create_directory(dir);
  const std::string target = dir + "/drawing.dxf";
  auto oldTarget = [&] { std::ofstream(target, std::ios::binary) << "old drawing"; };
  auto save = [&](uint32_t progress = 0) {
    SetErrorStatus(-1);
    return _GVDxfFileSave(target.c_str(), image, progress, 0, 0, 0);
  };
  auto expectUntouched = [&](int32_t code) {
    EXPECT_EQ(GetErrorStatus(), code);
    EXPECT_TRUE(ReadFileBytes(target) == "old drawing");
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) entries += e.path() == target ? 0 : 1;
    EXPECT_EQ(entries, 0u);
    EXPECT_EQ(GvzTextFileGetStats().openFiles, 0);
  };
  oldTarget();
  ASSERT_EQ(save(), 1);
  const std::string saved = ReadFileBytes(target);

  struct Fault {
    const char* name;
    std::function<void(int32_t)> arm;
    std::function<int32_t()> fired;
    int32_t code;
  };
  std::vector<Fault> faults;
  for (const auto& op : kMemoryOps) {
    uint32_t mask = op.op;
    faults.push_back({op.name, [mask](int32_t n) { GvzMemFailNth(mask, n); }, GvzMemFaultFired, 3});
  }
  const struct {
    uint32_t op;
    const char* name;
  } fileOps[] = {{kGvzFileCreate, "create"},
                 {kGvzFileWrite, "write"},
                 {kGvzFileSync, "sync"},
                 {kGvzFileClose, "close"},
                 {kGvzFileReplace, "replace"}};
  for (const auto& op : fileOps) {
    uint32_t mask = op.op;
    faults.push_back(
        {op.name, [mask](int32_t n) { GvzTextFileFailNth(mask, n); }, GvzTextFileFaultFired, 6});
  }
  for (const Fault& f : faults) {
    int32_t count = CountOperations([&](int32_t n) {
      f.arm(n);
      save();
      bool fired = f.fired() != 0;
      f.arm(0);
      return fired;
    });
    for (int32_t k : Points(count)) {
      SCOPED_TRACE(testing::Message() << f.name << " " << k << " of " << count);
      oldTarget();
      f.arm(k);
      int32_t result = save();
      f.arm(0);
      EXPECT_EQ(result, 0);
      expectUntouched(f.code);
    }
  }
  RecordingProgress counting;
  ASSERT_EQ(save(counting.handle()), 1);
  for (int32_t k : Points(counting.calls)) {
    SCOPED_TRACE(testing::Message() << "stop at report " << k);
    oldTarget();
    RecordingProgress progress;
    progress.stopAt = k;
    EXPECT_EQ(save(progress.handle()), 0);
    expectUntouched(1);
  }
  // And the image, through all of it, still saves to the same bytes.
  ASSERT_EQ(save(), 1);
  EXPECT_TRUE(ReadFileBytes(target) == saved);
  _GVFreeVectImage(image);
  fs::remove_all(dir);
}

// Every prefix of a small drawing, and a stride of prefixes of a large one: a load either
// gives an image or fails with a code, and nothing stays allocated.
TEST_P(Sample, EveryTruncationLoadsOrFailsWithACode) {
  const std::string bytes = ReadFileBytes(GetParam());
  ASSERT_FALSE(bytes.empty());
  const std::string path = TempPath(".dxf");
  size_t stride = bytes.size() <= kFullPrefixes ? 1 : bytes.size() / kFullPrefixes + 1;
  for (size_t n = 0; n < bytes.size(); n += (n < 256 || bytes.size() - n < 256) ? 1 : stride) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(n));
    SetErrorStatus(-1);
    HGLOBAL image = _GVDxfFileLoad(path.c_str(), 0, 0, 0, 0, 0, 0);
    if (image != nullptr) {
      EXPECT_EQ(GetErrorStatus(), 0) << "prefix of " << n << " bytes";
      _GVFreeVectImage(image);
    } else {
      EXPECT_GT(GetErrorStatus(), 0) << "prefix of " << n << " bytes";
    }
  }
  fs::remove(path);
}

std::string SampleName(const testing::TestParamInfo<std::string>& info) {
  std::string name = fs::path(info.param).parent_path().filename().string() + "_" +
                     fs::path(info.param).stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Drawings, Sample, testing::ValuesIn(Samples()), SampleName);

}  // namespace
