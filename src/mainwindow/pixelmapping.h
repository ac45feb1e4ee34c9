// Conversions between UV units and display pixels.
#pragma once

#include "document/uvcanvas.h"
#include "document/viewtransform.h"

// The selection frame of a UV box as the view maps it: Left and Top are the
// pixels of the extreme corners, Right and Bottom one past them.
PixelRect UVBoxToRect(const ViewTransform& view, double minU, double minV, double maxU, double maxV);
// The same with the unit square stretched over a display area w x h.
PixelRect UVBoxToRect(int w, int h, double minU, double minV, double maxU, double maxV);
