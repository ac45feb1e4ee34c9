/*
 * Judges from environment variables, and for a local X display from its socket, whether Qt has a
 * display to connect to. The platform asked for decides which variable counts, and the first case
 * that settles the matter returns. Nothing is connected to: a socket at the expected path is
 * enough.
 */
#include "mainwindow/displaycheck.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

namespace {

// An unset variable and an empty one look the same to the caller.
std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

// A local display ":N" or ":N.S" has its socket in /tmp/.X11-unix; other
// forms (host:N, unix paths) are left for Qt to try.
bool LocalXServerAnswers(std::string_view display) {
  if (display.empty() || display.front() != ':') return true;
  std::string_view number = display.substr(1);
  // Drops the screen: ":0.1" leaves "0", which leads to /tmp/.X11-unix/X0.
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return true;
  const std::string socket = "/tmp/.X11-unix/X" + std::string(number);
  struct stat info {};
  return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

std::string MissingDisplayReason() {
  const std::string_view platform = Env("QT_QPA_PLATFORM");
  const std::string_view display = Env("DISPLAY");
  const std::string_view wayland = Env("WAYLAND_DISPLAY");
  const bool wantsX = platform.starts_with("xcb");
  const bool wantsWayland = platform.starts_with("wayland");
  // offscreen, minimal, vnc and the like need no display.
  if (!platform.empty() && !wantsX && !wantsWayland) return {};
  if (wantsWayland) {
    if (!wayland.empty()) return {};
    return "skeinwright: no display available (WAYLAND_DISPLAY is not set; or use QT_QPA_PLATFORM=offscreen)";
  }
  // With no platform named, WAYLAND_DISPLAY alone is enough; a platform of xcb still needs
  // DISPLAY.
  if (!wantsX && !wayland.empty()) return {};
  if (display.empty()) {
    return "skeinwright: no display available (set DISPLAY or WAYLAND_DISPLAY, or use QT_QPA_PLATFORM=offscreen)";
  }
  if (!LocalXServerAnswers(display)) {
    return "skeinwright: no display available (no X server at DISPLAY=" + std::string(display) +
           "; or use QT_QPA_PLATFORM=offscreen)";
  }
  return {};
}
