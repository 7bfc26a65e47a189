// The HEADER section: version, insertion base, extents and limits (the limits repeat the
// extents; only x and y are written).
#include "writer/DxfWriterInternal.h"

namespace {

void WriteHeaderPoint(DxfTextOut& out, const char* name, const Pnt3d& p) {
  out.Text(9, name);
  out.Real(10, p.x);
  out.Real(20, p.y);
}

}  // namespace

void WriteDxfHeader(DxfTextOut& out, const VectImageHeader* header) {
  const Pnt3d extMin = header->extMin;
  const Pnt3d extMax = header->extMax;
  out.Text(0, "SECTION");
  out.Text(2, "HEADER");
  out.Text(9, "$ACADVER");
  out.Text(1, "AC1006");
  out.Text(9, "$INSBASE");
  out.Text(10, "0.0");  // as text: the insertion base is always the origin
  out.Text(20, "0.0");
  WriteHeaderPoint(out, "$EXTMIN", extMin);
  WriteHeaderPoint(out, "$EXTMAX", extMax);
  WriteHeaderPoint(out, "$LIMMIN", extMin);
  WriteHeaderPoint(out, "$LIMMAX", extMax);
  out.Text(0, "ENDSEC");
}
