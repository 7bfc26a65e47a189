// What one load and save of a drawing gave, for the thread tests of both builds: a run on
// many threads must give, call for call, what a serial run gives.
#pragma once

#include <cstdint>
#include <string>

struct LoadSaveOutcome {
  int32_t loadStatus = -1;
  int32_t saveStatus = -1;
  int32_t records = -1;
  std::string saved;
  bool operator==(const LoadSaveOutcome& o) const {
    return loadStatus == o.loadStatus && saveStatus == o.saveStatus && records == o.records &&
           saved == o.saved;
  }
};
