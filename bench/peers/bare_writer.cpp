// The floor of a save: writes COUNT LINEs with snprintf, groups as an AC1006 save writes
// them (CR LF, "%f" reals), through one 64 KiB buffer.
//   bare_writer OUT COUNT
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bare_writer OUT COUNT\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) return 1;
  long count = std::atol(argv[2]);
  static char buffer[1 << 16];
  size_t used = 0;
  uint64_t state = 0x2545F4914F6CDD1Dull;
  auto next = [&state](double range) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0 * range;
  };
  for (long i = 0; i < count; ++i) {
    if (sizeof buffer - used < 512) {
      std::fwrite(buffer, 1, used, f);
      used = 0;
    }
    double x = next(10000.0);
    double y = next(10000.0);
    int n = std::snprintf(buffer + used, sizeof buffer - used,
                          "  0\r\nLINE\r\n  8\r\n%d\r\n 39\r\n%f\r\n 10\r\n%f\r\n 20\r\n%f\r\n"
                          " 30\r\n%f\r\n 11\r\n%f\r\n 21\r\n%f\r\n 31\r\n%f\r\n",
                          static_cast<int>(i % 35), 0.0, x, y, 0.0, x + next(50.0), y + next(50.0),
                          0.0);
    used += static_cast<size_t>(n);
  }
  std::fwrite(buffer, 1, used, f);
  return std::fclose(f) == 0 ? 0 : 1;
}
