// Which part of the selection's frame the pointer is over, and so what a drag
// from there changes.
#pragma once

#include <cstdint>

#include "document/uvcanvas.h"

enum GrabZone : uint8_t {
  gzNone = 0,
  gzMove = 1,
  gzTop = 2,
  gzBottom = 3,
  gzRight = 4,
  gzLeft = 5,
  gzTopLeft = 6,
  gzTopRight = 7,
  gzBottomLeft = 8,
  gzBottomRight = 9,
};

// The zone of (x, y) for a frame r; each band is three pixels deep inside
// the frame, and Right/Bottom count as inside although they are one past it.
GrabZone GrabZoneOfRect(const PixelRect& r, int x, int y);

// New bounds after a drag of (du, dv) UV units on zone.
struct DragBounds {
  double MinU, MinV, MaxU, MaxV;
};
DragBounds DragZone(GrabZone zone, DragBounds b, double du, double dv);
