/*
 * Builds the status line by appending labels and numbers to one string in a fixed order.
 */
#include "mainwindow/statusline.h"

#include <cstdio>

#include "document/cnumbers.h"

namespace {

void AppendInt4(std::string& out, int value) {
  char buf[16];
  // Four is a minimum width: 7 gets three blanks before it, 12345 keeps all its digits, and 16
  // bytes hold any int.
  const int n = std::snprintf(buf, sizeof buf, "%4d", value);
  out.append(buf, static_cast<size_t>(n));
}

void AppendFixed6(std::string& out, double value) {
  char buf[kMaxFixed6];
  const char* end = FormatFixed6(buf, value);
  out.append(buf, static_cast<size_t>(end - buf));
}

}  // namespace

std::string FormatStatusLine(int x, int y, double u, double v, std::string_view name) {
  std::string out = "X: ";
  AppendInt4(out, x);
  out += " Y: ";
  AppendInt4(out, y);
  out += "  U: ";
  AppendFixed6(out, u);
  out += " V: ";
  AppendFixed6(out, v);
  out += " Selected: ";
  out += name;
  return out;
}
