// Every test is also a leak test: after each one, the live global memory blocks and
// locks are back where they were before it, and no fault injection is left armed.
#include <gtest/gtest.h>

#include "platform/MemoryTestSeams.h"

namespace {

class LeakCheck : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { before_ = GvzMemGetStats(); }
  void OnTestEnd(const testing::TestInfo& info) override {
    GvzMemFailNth(0, 0);
    GvzMemStats after = GvzMemGetStats();
    if (after.liveBlocks != before_.liveBlocks || after.liveBytes != before_.liveBytes ||
        after.liveLocks != before_.liveLocks) {
      ADD_FAILURE() << info.test_suite_name() << "." << info.name()
                    << " left global memory behind: blocks " << before_.liveBlocks << " -> "
                    << after.liveBlocks << ", bytes " << before_.liveBytes << " -> "
                    << after.liveBytes << ", locks " << before_.liveLocks << " -> "
                    << after.liveLocks;
    }
  }
  GvzMemStats before_{};
};

// Registered before main runs; the support objects are linked into every test binary.
struct Installer {
  Installer() { testing::UnitTest::GetInstance()->listeners().Append(new LeakCheck); }
} installer;

}  // namespace
