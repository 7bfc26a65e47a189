// The device size, the logical extents and the starting drawing attributes of a build.
#include <cmath>
#include <cstring>

#include "builder/CnvCommon.h"
#include "builder/DxfBuilder.h"
#include "plugin/DxfErrors.h"

namespace {

// The size used when the caller asks for none.
constexpr int32_t kDefaultWidth = 800;
constexpr int32_t kDefaultHeight = 600;
// The logical length of the device rectangle's longer side.
constexpr double kLogicalSpan = 16000.0;
// Below this a magnitude would make pixels per drawing unit overflow (the largest
// viewport extent is 2^31 pixels).
constexpr double kMinMagnitude = 1e-290;

// "MS P Gothic" in full-width letters, in code page 932 (Shift-JIS): 15 bytes, then NUL.
constexpr unsigned char kFaceName[16] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83,
                                         0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0x00};

constexpr uint8_t kShiftJisCharSet = 128;
constexpr uint8_t kPitchAndFamily = 0x10;
constexpr uint32_t kWhite = 0xFFFFFF;

double Magnitude(double a, double b) {
  double d = a - b;
  return d <= 0.0 ? -d : d;
}

bool Usable(double d) { return std::isfinite(d) && d >= kMinMagnitude; }

// A side of less than one pixel (an extremely thin drawing) is widened to one pixel.
int32_t AtLeastOne(int32_t v) { return v < 1 ? 1 : v; }

void SetStartingAttributes(DrawInfo* d) {
  d->pen.style = kPenSolid;
  d->pen.widthX = 0;
  d->pen.colour = 0;
  d->brush.style = kBrushSolid;
  d->brush.colour = kWhite;
  d->brush.hatch = 0;
  LogFontA& f = d->font;
  f.height = f.width = f.escapement = f.orientation = f.weight = 0;
  f.italic = f.underline = f.strikeOut = 0;
  f.charSet = kShiftJisCharSet;
  f.outPrecision = f.clipPrecision = f.quality = 0;
  f.pitchAndFamily = kPitchAndFamily;
  std::memcpy(f.faceName, kFaceName, sizeof kFaceName);
  d->bkMode = kBkTransparent;
  d->bkColor = kWhite;
  d->reserved90[0] = d->reserved90[1] = 0;
  d->textHeight = 0.0;
  d->reservedA0 = 0.0;
}

}  // namespace

void DxfExtentMagnitudes(const DxfReadState* state, double* dx, double* dy) {
  double x = Magnitude(state->extMax.x, state->extMin.x);
  double y = Magnitude(state->extMax.y, state->extMin.y);
  bool xUsable = Usable(x);
  bool yUsable = Usable(y);
  if (!xUsable && !yUsable) {
    x = y = 1.0;
  } else if (!xUsable) {
    x = y;
  } else if (!yUsable) {
    y = x;
  }
  *dx = x;
  *dy = y;
}

int SetViewMapping(DrawInfo* drawInfo, ViewMapping* viewMapping, const DxfReadState* state,
                   int32_t width, int32_t height) {
  if (drawInfo == nullptr || viewMapping == nullptr || state == nullptr) {
    return DxfFail(kDxfCannotGoOn);
  }
  double dx = 0.0;
  double dy = 0.0;
  DxfExtentMagnitudes(state, &dx, &dy);

  int32_t w0 = kDefaultWidth;
  int32_t h0 = kDefaultHeight;
  if (width >= 1 && height >= 1) {
    w0 = width;
    h0 = height;
  }

  // Fit the drawing's proportions into w0 x h0, truncating at each conversion.
  int32_t w = 0;
  int32_t h = 0;
  if (dx < dy) {
    w = GvzTruncToInt32((dx / dy) * h0);
    if (w <= w0) {
      h = h0;
    } else {
      w = w0;
      h = GvzTruncToInt32((dy / dx) * w0);
    }
  } else {
    h = GvzTruncToInt32((dy / dx) * w0);
    if (h <= h0) {
      w = w0;
    } else {
      w = GvzTruncToInt32((dx / dy) * h0);
      h = h0;
    }
  }
  w = AtLeastOne(w);
  h = AtLeastOne(h);

  // The strictly longer device side spans the logical span; with W = H the height does.
  // An extreme ratio can truncate the shorter logical side to 0, which no window may
  // have: it is kept at 1.
  int32_t windowX = 0;
  int32_t windowY = 0;
  if (w > h) {
    windowX = static_cast<int32_t>(kLogicalSpan);
    windowY = AtLeastOne(GvzTruncToInt32((dy / dx) * kLogicalSpan));
  } else {
    windowX = AtLeastOne(GvzTruncToInt32((dx / dy) * kLogicalSpan));
    windowY = static_cast<int32_t>(kLogicalSpan);
  }

  std::memset(viewMapping, 0, sizeof *viewMapping);
  viewMapping->mapMode = kMapModeAnisotropic;
  viewMapping->windowExtX = windowX;
  viewMapping->windowExtY = windowY;
  viewMapping->viewportExtX = w;
  viewMapping->viewportExtY = -h;
  viewMapping->windowOrgX = 0;
  viewMapping->windowOrgY = 0;
  viewMapping->viewportOrgX = 0;
  viewMapping->viewportOrgY = h;

  SetStartingAttributes(drawInfo);
  return 1;
}
