// The reader's rows of the table of kinds: each DXF name it reads with its reader and its
// count rule, shared by the reading pass and the count pass, so that both passes walk the
// same groups and the count matches the records handed out.
#include <cstring>

#include "reader/DxfReader.h"

namespace {

#define GVZ_DXF_NAME_ROW(dxfName, kind, read, count) {dxfName, read, count},
constexpr DxfNameRow kNameRows[] = {GVZ_DXF_KIND_TABLE(GVZ_DXF_SKIP_ROW, GVZ_DXF_NAME_ROW)};
#undef GVZ_DXF_NAME_ROW

// Entities of other names are drawn from their proxy graphics, as ACAD_PROXY_ENTITY is.
constexpr DxfNameRow kUnreadRow = {"", ReadProxyEntity, CountProxyEntity};

}  // namespace

const DxfNameRow& UnreadDxfName() { return kUnreadRow; }

const DxfNameRow* FindDxfName(const char* name) {
  // Every entity of both passes comes here: the first letter rules out most rows without
  // a call.
  for (const DxfNameRow& row : kNameRows) {
    if (row.dxfName[0] == name[0] && std::strcmp(name, row.dxfName) == 0) return &row;
  }
  return nullptr;
}
