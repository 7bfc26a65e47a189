// The layer number of a record: its pen style picks the group of layers of its line type,
// its colour the layer within the group.
#include <cstdlib>

#include "writer/DxfWriterInternal.h"

namespace {

// The eight basic colours, numbers 0 to 7, as RGB values with red in the low byte.
constexpr uint32_t kBasicColours[8] = {
    0x000000,  // 0 black
    0x0000FF,  // 1 red
    0x00FFFF,  // 2 yellow
    0x00FF00,  // 3 green
    0xFFFF00,  // 4 cyan
    0xFF0000,  // 5 blue
    0xFF00FF,  // 6 magenta
    0xFFFFFF,  // 7 white
};

constexpr int32_t kBasicBlack = 0;
constexpr int32_t kBasicWhite = 7;

int ChannelDistance(uint32_t a, uint32_t b, int shift) {
  return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
}

}  // namespace

int32_t GetNearColorNo(uint32_t rgb) {
  int32_t best = 0;
  int bestDistance = 1000;  // beaten by every colour: the largest distance is 765
  for (int32_t i = 0; i < 8; ++i) {
    uint32_t c = kBasicColours[i];
    int d = ChannelDistance(rgb, c, 0) + ChannelDistance(rgb, c, 8) + ChannelDistance(rgb, c, 16);
    if (d < bestDistance) {  // strictly: on a tie the lower number stays
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int32_t GetDxfLayerNo(const MetaBlock* record) {
  int32_t penStyle = record->drawInfo.pen.style;
  if (penStyle < 0 || penStyle >= kPenStyleCount) penStyle = kPenSolid;
  uint32_t source = record->drawKind == kEmrExtTextOutA ? record->drawInfo.textColor
                                                        : record->drawInfo.pen.colour;
  int32_t colour = GetNearColorNo(source);
  if (colour == kBasicBlack) colour = kBasicWhite;  // no layer is black: white stands for it
  return DxfLayerNumber(penStyle, colour);
}
