// The text of the status line under the pointer.
#pragma once

#include <string>
#include <string_view>

// "X: %4d Y: %4d  U: %.6f V: %.6f Selected: %s", with the numbers written as
// the C library does in the "C" locale whatever the user's locale, and the
// name's bytes as they are.
std::string FormatStatusLine(int x, int y, double u, double v, std::string_view name);
