// The reader's rows of the table of kinds: each DXF name it reads with its reader and its
// count rule, shared by the reading pass and the count pass, so that both passes walk the
// same groups and the count matches the records handed out.
#include <cstdint>
#include <cstring>

#include "reader/DxfReader.h"

namespace {

#define GVZ_DXF_NAME_ROW(dxfName, kind, read, count) {dxfName, read, count},
constexpr DxfNameRow kNameRows[] = {GVZ_DXF_KIND_TABLE(GVZ_DXF_SKIP_ROW, GVZ_DXF_NAME_ROW)};
#undef GVZ_DXF_NAME_ROW
constexpr int kRowCount = sizeof kNameRows / sizeof kNameRows[0];
static_assert(kRowCount < 127, "row numbers fit a signed byte");

// The rows by their names' first letter: the first of each letter, and after each row the
// next of its letter (-1 for none), in table order.
struct LetterChains {
  int8_t first[256];
  int8_t next[kRowCount];
};

constexpr LetterChains MakeLetterChains() {
  LetterChains c{};
  for (int k = 0; k < 256; ++k) c.first[k] = -1;
  for (int i = kRowCount - 1; i >= 0; --i) {
    const auto letter = static_cast<unsigned char>(kNameRows[i].dxfName[0]);
    c.next[i] = c.first[letter];
    c.first[letter] = static_cast<int8_t>(i);
  }
  return c;
}
constexpr LetterChains kChains = MakeLetterChains();

// Entities of other names are drawn from their proxy graphics, as ACAD_PROXY_ENTITY is.
constexpr DxfNameRow kUnreadRow = {"", ReadProxyEntity, CountProxyEntity};

}  // namespace

const DxfNameRow& UnreadDxfName() { return kUnreadRow; }

const DxfNameRow* FindDxfName(const char* name) {
  // Every entity of both passes comes here: only the rows of its first letter are compared.
  for (int i = kChains.first[static_cast<unsigned char>(name[0])]; i >= 0; i = kChains.next[i]) {
    if (std::strcmp(name, kNameRows[i].dxfName) == 0) return &kNameRows[i];
  }
  return nullptr;
}
