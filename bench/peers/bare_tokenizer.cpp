// The floor of any DXF load: reads the file whole, splits it into groups (a code line
// and a value line; CR LF, LF or a lone CR end a line) and converts every number once:
// the code, and the value of every group whose code says it is a real or an integer.
// Nothing is kept. Prints the groups and a checksum, so that no work can be left out.
// Several files are read one after another.
//   bare_tokenizer FILE...
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The next line [*begin, *end) from p; returns the position after its line end.
const char* NextLine(const char* p, const char* limit, const char** begin, const char** end) {
  const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(limit - p)));
  const char* stop = lf != nullptr ? lf : limit;
  const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(stop - p)));
  *begin = p;
  if (cr != nullptr && cr + 1 != stop) {  // a lone CR ends the line
    *end = cr;
    return cr + 1;
  }
  *end = cr != nullptr ? cr : stop;
  return lf != nullptr ? lf + 1 : limit;
}

const char* SkipBlanks(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  return p;
}

// Reads one file's groups into the counts; false when it cannot be read.
bool Tokenize(const char* path, long* groups, double* sum, long long* integers) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  char* data = static_cast<char*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
  if (data == nullptr ||
      std::fread(data, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
    std::fclose(f);
    std::free(data);
    return false;
  }
  std::fclose(f);
  const char* p = data;
  const char* limit = data + size;
  while (p < limit) {
    const char* b;
    const char* e;
    p = NextLine(p, limit, &b, &e);
    int code = 0;
    b = SkipBlanks(b, e);
    std::from_chars(b, e, code);
    if (p >= limit) break;
    p = NextLine(p, limit, &b, &e);
    ++*groups;
    b = SkipBlanks(b, e);
    if ((code >= 10 && code <= 59) || (code >= 140 && code <= 147) ||
        (code >= 210 && code <= 239)) {
      double value = 0.0;
      std::from_chars(b, e, value);
      *sum += value;
    } else if ((code >= 60 && code <= 99) || (code >= 170 && code <= 179)) {
      int value = 0;
      std::from_chars(b, e, value);
      *integers += value;
    }
  }
  std::free(data);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bare_tokenizer FILE...\n");
    return 2;
  }
  long groups = 0;
  double sum = 0.0;
  long long integers = 0;
  for (int i = 1; i < argc; ++i) {
    if (!Tokenize(argv[i], &groups, &sum, &integers)) return 1;
  }
  std::printf("%ld groups, checksum %.6g %lld\n", groups, sum, integers);
  return 0;
}
