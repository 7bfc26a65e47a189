// Draws a vector image as SVG, record by record, as the kit would draw it.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/VectImage.h"

struct SvgOptions {
  // The page colour (COLORREF); when unset, one that leaves every record visible.
  bool hasBackground = false;
  bool transparent = false;  // no page at all
  uint32_t background = 0xFFFFFF;
  // The code page of the texts; 0: each text by its font's character set.
  int codePage = 0;
};

// The SVG document of the image whose header is at `header` with `recordCount` records.
std::string RenderSvg(const VectImageHeader* header, int32_t recordCount,
                      const SvgOptions& options);

// The page colour that keeps every record of the image visible: white unless something
// is drawn in (nearly) white, else the one of black and grey that stands out best.
uint32_t ChooseBackground(const VectImageHeader* header, int32_t recordCount);

// Reads "#rrggbb", "#rgb", "rrggbb" or a name (white, black, grey, ...) as a COLORREF;
// "none" sets *transparent. False when it is none of these.
bool ParseColour(const std::string& text, uint32_t* colour, bool* transparent);
