// The HEADER section: version, insertion base, extents and limits (the limits repeat the
// extents; only x and y are written).
#include "writer/DxfWriterInternal.h"

int WriteDxfHeader(DxfTextOut& out, const VectImageHeader* header) {
  try {
    const Pnt3d extMin = header->extMin;
    const Pnt3d extMax = header->extMax;
    out.Write("  0\nSECTION\n  2\nHEADER\n");
    out.Write("  9\n$ACADVER\n  1\nAC1006\n");
    out.Write("  9\n$INSBASE\n 10\n0.0\n 20\n0.0\n");
    out.Write("  9\n$EXTMIN\n 10\n%f\n 20\n%f\n", extMin.x, extMin.y);
    out.Write("  9\n$EXTMAX\n 10\n%f\n 20\n%f\n", extMax.x, extMax.y);
    out.Write("  9\n$LIMMIN\n 10\n%f\n 20\n%f\n", extMin.x, extMin.y);
    out.Write("  9\n$LIMMAX\n 10\n%f\n 20\n%f\n", extMax.x, extMax.y);
    out.Write("  0\nENDSEC\n");
  } catch (const DxfWriteError&) {
    return DxfFail(kDxfBadFile);
  }
  return 1;
}
