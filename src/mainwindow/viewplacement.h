// Zoom and pan of the UV view. The base mapping puts the unit square on the
// display area (stretched, or as the largest centred square); the placement
// scales and shifts that picture in pixels. At Zoom 1 and no pan the view
// is exactly the base mapping.
#pragma once

#include "document/viewtransform.h"

inline constexpr double kZoomStep = 1.25;
inline constexpr double kMinZoom = 1.0 / 16.0;
inline constexpr double kMaxZoom = 256.0;

struct ViewPlacement {
  double Zoom = 1.0;
  // Pixels added after the zoom.
  double PanX = 0.0;
  double PanY = 0.0;

  bool operator==(const ViewPlacement&) const = default;
};

// The unit square on a w x h display area: stretched over it, or with
// keepSquare U and V at one scale, the square centred on whole pixels.
ViewTransform BaseTransform(int w, int h, bool keepSquare);

// The base mapping seen through the placement.
ViewTransform Placed(const ViewTransform& base, const ViewPlacement& placement);

// The zoom multiplied by factor, held within kMinZoom .. kMaxZoom, so that
// the point at pixel (x, y) stays where it is.
ViewPlacement ZoomedAbout(const ViewPlacement& placement, double factor, double x, double y);

// The placement that shows the UV box centred on a w x h display area with
// a margin of a twentieth of each side, the zoom held within its range. A
// box of no width or no height is fitted by its other side; a point is
// centred at the zoom it had.
ViewPlacement Framing(const ViewTransform& base, const ViewPlacement& current, int w, int h,
                      double minU, double minV, double maxU, double maxV);
