// Conversions between UV units and display pixels.
#pragma once

#include "document/uvcanvas.h"

// The selection frame of a UV box on a display area w x h: Left and Top are
// the pixels of the extreme corners, Right and Bottom one past them.
PixelRect UVBoxToRect(int w, int h, double minU, double minV, double maxU, double maxV);
