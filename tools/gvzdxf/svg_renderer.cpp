// The SVG picture of a vector image. Each record is drawn by its drawKind, with the pen,
// brush and font its DrawInfo carries, in device pixels through the header's crdMap.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tools/gvzdxf/ImageRecords.h"
#include "tools/gvzdxf/NumberText.h"
#include "tools/gvzdxf/SvgRenderer.h"
#include "tools/gvzdxf/TextDecode.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMaxPage = 100000;  // pixels; a wilder header is drawn at this size

// Dash patterns of the pen styles 1 to 4 (dash, dot, dash-dot, dash-dot-dot), in
// multiples of the pen width; 0 ends a pattern.
// clang-format off
const int kDashPatterns[kPenStyleCount][7] = {{0},
                                 {8, 4, 0},
                                 {2, 2, 0},
                                 {8, 3, 2, 3, 0},
                                 {8, 3, 2, 3, 2, 3, 0}};
// clang-format on

// Whether a polyline or polygon takes the brush.
enum PolyFill { kUnfilled, kFilled };

// A WIPEOUT's area, filled in the page's colour.
bool IsPageMask(const MetaBlock& r) {
  return r.blockType == kMetaPolyline && GetParamWord(r, kParamPageMask) == kPageMask;
}

struct DevicePoint {
  double x;
  double y;
};

class Drawing {
 public:
  Drawing(const VectImageHeader* header, const SvgOptions& options, int32_t width, int32_t height,
          uint32_t page)
      : map_(header->crdMap), options_(options), width_(width), height_(height), page_(page) {}

  DevicePoint ToDevice(const Pnt3d& p) const {
    return {map_.offsetX + map_.scaleX * p.x, map_.offsetY + map_.scaleY * p.y};
  }

  void Record(const MetaBlock& r) {
    int32_t count = 0;
    const Pnt3d* points = RecordPoints(r, &count);
    std::vector<DevicePoint> device;
    device.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      Pnt3d p;
      std::memcpy(&p, points + i, sizeof p);
      DevicePoint d = ToDevice(p);
      if (!std::isfinite(d.x) || !std::isfinite(d.y)) return;  // nothing sane to draw
      device.push_back(d);
    }
    const DrawInfo& info = r.drawInfo;
    switch (r.drawKind) {
      case kEmrLineTo:
        if (device.size() >= 2) Line(device[0], device[1], info);
        break;
      case kEmrPolyline:
        if (r.blockType == kMeta3DFace) {
          Face(device, r, info);
        } else if (!device.empty()) {
          Poly("polyline", device, info, kUnfilled);
        }
        break;
      case kEmrPolygon:
        if (device.empty()) break;
        if (IsPageMask(r)) {
          // A mask hides what lies below it under the page's own colour.
          DrawInfo masked = info;
          masked.brush.colour = page_;
          Poly("polygon", device, masked, kFilled);
        } else {
          Poly("polygon", device, info, kFilled);
        }
        break;
      case kEmrEllipse:
        if (device.size() >= 2) Ellipse(device[0], device[1], info);
        break;
      case kEmrArc:
        if (device.size() >= 4) Arc(device, info);
        break;
      case kEmrSetPixelV:
        if (!device.empty()) Pixel(device[0], PointColour(r));
        break;
      case kEmrExtTextOutA:
        if (!device.empty()) Text(device[0], r);
        break;
      default: break;
    }
  }

  const std::string& body() const { return out_; }

  static uint32_t PointColour(const MetaBlock& r) {
    return static_cast<uint32_t>(GetParamWord(r, kParamPointColour));
  }

 private:
  static std::string Num(double v) { return FixedNumber(v, 2); }

  std::string Stroke(const DrawInfo& info) const {
    if (info.pen.style == kPenNull) return " stroke=\"none\"";
    std::string s = " stroke=\"" + ColourText(info.pen.colour) + "\"";
    double width = info.pen.widthX > 1 ? info.pen.widthX : 1.0;
    if (width > 1.0) s += " stroke-width=\"" + Num(width) + "\"";
    if (info.pen.style > kPenSolid && info.pen.style < kPenStyleCount) {
      std::string dashes;
      for (const int* d = kDashPatterns[info.pen.style]; *d != 0; ++d) {
        if (!dashes.empty()) dashes += ' ';
        dashes += Num(*d * width);
      }
      s += " stroke-dasharray=\"" + dashes + "\"";
    }
    return s;
  }

  static std::string Fill(const DrawInfo& info) {
    if (info.brush.style != kBrushSolid) return " fill=\"none\"";
    return " fill=\"" + ColourText(info.brush.colour) + "\"";
  }

  static std::string PointList(const std::vector<DevicePoint>& device) {
    std::string s;
    for (const DevicePoint& d : device) {
      if (!s.empty()) s += ' ';
      s += Num(d.x) + "," + Num(d.y);
    }
    return s;
  }

  void Line(DevicePoint a, DevicePoint b, const DrawInfo& info) {
    out_ += "<line x1=\"" + Num(a.x) + "\" y1=\"" + Num(a.y) + "\" x2=\"" + Num(b.x) + "\" y2=\"" +
            Num(b.y) + "\"" + Stroke(info) + "/>\n";
  }

  void Poly(const char* element, const std::vector<DevicePoint>& device, const DrawInfo& info,
            PolyFill fill) {
    out_ += std::string("<") + element + " points=\"" + PointList(device) + "\"" +
            (fill == kFilled ? Fill(info) : std::string(" fill=\"none\"")) + Stroke(info) + "/>\n";
  }

  // A 3DFACE: its outline, closed, without the edges its flags make invisible.
  void Face(const std::vector<DevicePoint>& device, const MetaBlock& r, const DrawInfo& info) {
    size_t n = device.size();
    if (n < 2) return;
    int32_t edgeFlags = GetParamWord(r, kParamEdgeFlags);
    std::string path;
    bool open = false;
    for (size_t i = 0; i < n; ++i) {
      bool hidden = i < kFaceEdgeCount && (edgeFlags & (1 << i)) != 0;
      if (hidden || (n == 2 && i == 1)) {
        open = false;
        continue;
      }
      const DevicePoint& a = device[i];
      const DevicePoint& b = device[(i + 1) % n];
      if (!open) path += std::string(path.empty() ? "" : " ") + "M" + Num(a.x) + "," + Num(a.y);
      path += " L" + Num(b.x) + "," + Num(b.y);
      open = true;
    }
    if (path.empty()) return;
    out_ +=
        "<path d=\"" + path + "\" fill=\"none\"" + Stroke(info) + " stroke-linejoin=\"round\"/>\n";
  }

  void Ellipse(DevicePoint a, DevicePoint b, const DrawInfo& info) {
    out_ += "<ellipse cx=\"" + Num((a.x + b.x) / 2) + "\" cy=\"" + Num((a.y + b.y) / 2) +
            "\" rx=\"" + Num(std::fabs(b.x - a.x) / 2) + "\" ry=\"" +
            Num(std::fabs(b.y - a.y) / 2) + "\"" + Fill(info) + Stroke(info) + "/>\n";
  }

  // An arc of the ellipse in the box of the first two points, from where the ray through
  // the third point meets it, counter-clockwise on the page, to the ray through the fourth.
  // It is drawn in pieces of at most a quarter turn: an SVG arc finds its centre from its
  // ends, which are rounded to 0.01 pixel, and near half a turn that rounding moves the
  // centre by pixels; ends a whole turn apart, or rounded onto each other, would draw
  // nothing at all.
  void Arc(const std::vector<DevicePoint>& d, const DrawInfo& info) {
    double cx = (d[0].x + d[1].x) / 2;
    double cy = (d[0].y + d[1].y) / 2;
    double rx = std::fabs(d[1].x - d[0].x) / 2;
    double ry = std::fabs(d[1].y - d[0].y) / 2;
    if (rx <= 0 || ry <= 0) return;
    // Angles as the page shows them: y upwards.
    double a0 = std::atan2(-(d[2].y - cy), d[2].x - cx);
    double a1 = std::atan2(-(d[3].y - cy), d[3].x - cx);
    double sweep = a1 - a0;
    while (sweep <= 0) sweep += 2 * kPi;
    while (sweep > 2 * kPi) sweep -= 2 * kPi;
    if (sweep >= 2 * kPi - 1e-9) sweep = 2 * kPi;  // the same ray twice: the whole ellipse
    auto onEllipse = [&](double a) {
      double c = std::cos(a);
      double s = std::sin(a);
      double k = 1.0 / std::sqrt(c * c / (rx * rx) + s * s / (ry * ry));
      return DevicePoint{cx + k * c, cy - k * s};
    };
    const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / (kPi / 2) - 1e-9)));
    std::string radii = " " + Num(rx) + " " + Num(ry) + " 0 0 0 ";
    DevicePoint start = onEllipse(a0);
    std::string path = "M" + Num(start.x) + "," + Num(start.y);
    for (int k = 1; k <= pieces; ++k) {
      // Counter-clockwise on a page whose y grows downwards is SVG's negative sweep.
      DevicePoint end = onEllipse(a0 + sweep * k / pieces);
      path += " A" + radii + Num(end.x) + "," + Num(end.y);
    }
    out_ += "<path d=\"" + path + "\" fill=\"none\"" + Stroke(info) + "/>\n";
  }

  // The pixel that holds the point. The extents' far edges map onto x = W and y = H, one
  // past the last pixel: a point there takes the last one, so that it shows.
  void Pixel(DevicePoint p, uint32_t colour) {
    double x = std::floor(p.x);
    double y = std::floor(p.y);
    if (x == width_) x = width_ - 1;
    if (y == height_) y = height_ - 1;
    out_ += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"1\" height=\"1\" fill=\"" +
            ColourText(colour) + "\"/>\n";
  }

  static std::string XmlText(const std::string& utf8) {
    std::string s;
    for (char c : utf8) {
      unsigned char u = static_cast<unsigned char>(c);
      switch (c) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '"': s += "&quot;"; break;
        default:
          // XML allows no control characters but tab; a text never needs them.
          if (u < 0x20) {
            s += ' ';
          } else {
            s += c;
          }
      }
    }
    // U+FFFE and U+FFFF are not XML characters either (UTF-8 EF BF BE/BF).
    for (size_t i = 0; (i = s.find("\xEF\xBF", i)) != std::string::npos; i += 3) {
      if (i + 2 < s.size() && (s[i + 2] == '\xBE' || s[i + 2] == '\xBF')) {
        s.replace(i, 3, "\xEF\xBF\xBD");
      }
    }
    return s;
  }

  void Text(DevicePoint p, const MetaBlock& r) {
    const DrawInfo& info = r.drawInfo;
    std::string bytes = RecordTextBytes(r);
    if (bytes.empty()) return;
    int codePage =
        options_.codePage != 0 ? options_.codePage : DxfCodePageOfCharSet(info.font.charSet);
    std::string text = XmlText(DecodeDxfText(bytes.data(), bytes.size(), codePage));
    double size = std::fabs(info.textHeight) * std::fabs(map_.scaleY);
    if (!(size > 0) || !std::isfinite(size)) {
      size = info.font.height != 0 ? std::fabs(static_cast<double>(info.font.height)) : 12.0;
    }
    if (size > kMaxPage) size = kMaxPage;
    std::string anchor;
    switch (info.textAlign & kAlignHorizontal) {
      case kAlignCentre: anchor = " text-anchor=\"middle\""; break;
      case kAlignRight: anchor = " text-anchor=\"end\""; break;
      default: break;
    }
    // The point is the top, the bottom or the baseline of the text.
    double dy = 0;
    switch (info.textAlign & kAlignVertical) {
      case kAlignTop: dy = 0.78 * size; break;
      case kAlignBottom: dy = -0.22 * size; break;
      default: break;
    }
    std::string rotate;
    if (info.font.escapement != 0) {
      // Negated as a double: INT32_MIN has no negative as an int.
      rotate = " transform=\"rotate(" + Num(-(info.font.escapement / 10.0)) + " " + Num(p.x) + " " +
               Num(p.y) + ")\"";
    }
    out_ += "<text x=\"" + Num(p.x) + "\" y=\"" + Num(p.y) + "\"" +
            (dy != 0 ? " dy=\"" + Num(dy) + "\"" : std::string()) + " font-size=\"" + Num(size) +
            "\"" + anchor + " fill=\"" + ColourText(info.textColor) + "\"" + rotate + ">" + text +
            "</text>\n";
  }

  CrdMap map_;
  const SvgOptions& options_;
  double width_;
  double height_;
  uint32_t page_;
  std::string out_;
};

// The colours a record puts on the page (a mask takes the page's).
void ColoursOf(const MetaBlock& r, std::vector<uint32_t>* colours) {
  const DrawInfo& info = r.drawInfo;
  if (IsPageMask(r)) return;
  switch (r.drawKind) {
    case kEmrSetPixelV: colours->push_back(Drawing::PointColour(r)); break;
    case kEmrExtTextOutA: colours->push_back(info.textColor); break;
    case kEmrPolygon:
    case kEmrEllipse:
      colours->push_back(info.pen.colour);
      if (info.brush.style == kBrushSolid) colours->push_back(info.brush.colour);
      break;
    default: colours->push_back(info.pen.colour); break;
  }
}

double Distance(uint32_t a, uint32_t b) {
  double sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    double d = static_cast<double>((a >> shift) & 0xFF) - static_cast<double>((b >> shift) & 0xFF);
    sum += d * d;
  }
  return std::sqrt(sum);
}

}  // namespace

uint32_t ChooseBackground(const VectImageHeader* header, int32_t recordCount) {
  std::vector<uint32_t> colours;
  for (int32_t i = 0; i < recordCount; ++i) ColoursOf(*MetaBlockAt(header, i), &colours);
  // White stays unless a colour comes this close to it (pale grey does not).
  constexpr double kVisible = 80.0;
  const uint32_t candidates[] = {0xFFFFFF, 0x000000, 0x808080};
  uint32_t best = candidates[0];
  double bestDistance = -1;
  for (uint32_t candidate : candidates) {
    double nearest = 1e9;
    for (uint32_t c : colours) nearest = std::fmin(nearest, Distance(c & 0xFFFFFF, candidate));
    if (candidate == 0xFFFFFF && nearest >= kVisible) return candidate;
    if (nearest > bestDistance) {
      bestDistance = nearest;
      best = candidate;
    }
  }
  return best;
}

bool ParseColour(const std::string& raw, uint32_t* colour, bool* transparent) {
  std::string text;
  for (char c : raw) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  *transparent = false;
  struct Named {
    const char* name;
    uint32_t colour;
  };
  // clang-format off
  static const Named kNames[] = {{"white", 0xFFFFFF}, {"black", 0x000000},
                                 {"grey", 0x808080},  {"gray", 0x808080},
                                 {"red", 0x0000FF},   {"green", 0x008000},
                                 // clang-format on
                                 {"blue", 0xFF0000},
                                 {"yellow", 0x00FFFF}};
  for (const Named& n : kNames) {
    if (text == n.name) {
      *colour = n.colour;
      return true;
    }
  }
  if (text == "none" || text == "transparent") {
    *transparent = true;
    *colour = 0xFFFFFF;
    return true;
  }
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  if (text.size() == 3) text = {text[0], text[0], text[1], text[1], text[2], text[2]};
  if (text.size() != 6) return false;
  uint32_t rgb = 0;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else {
      return false;
    }
    rgb = (rgb << 4) | static_cast<uint32_t>(v);
  }
  // "#rrggbb" to 0x00BBGGRR.
  *colour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return true;
}

std::string RenderSvg(const VectImageHeader* header, int32_t recordCount,
                      const SvgOptions& options) {
  int32_t width = header->viewMap.viewportExtX;
  int32_t height =
      header->viewMap.viewportExtY == INT32_MIN ? kMaxPage : -header->viewMap.viewportExtY;
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (width > kMaxPage) width = kMaxPage;
  if (height > kMaxPage) height = kMaxPage;
  std::string w = std::to_string(width);
  std::string h = std::to_string(height);
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
  // Without a page, masks are white, as the kit's page is.
  uint32_t page = kPageWhite;
  if (!options.transparent) {
    page = options.hasBackground ? options.background : ChooseBackground(header, recordCount);
    svg += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + ColourText(page) + "\"/>\n";
  }
  // Polygons are filled as the kit fills them, by the even-odd rule.
  svg +=
      "<g stroke-linecap=\"butt\" fill-rule=\"evenodd\" font-family=\"sans-serif\" "
      "xml:space=\"preserve\">\n";
  Drawing drawing(header, options, width, height, page);
  for (int32_t i = 0; i < recordCount; ++i) drawing.Record(*MetaBlockAt(header, i));
  svg += drawing.body();
  svg += "</g>\n</svg>\n";
  return svg;
}
