// Whether Qt can reach a display, asked before QApplication exists: Qt ends
// the program with an abort when its platform plugin cannot connect.
#pragma once

#include <string>

// Empty when a display looks reachable; otherwise one line saying why not.
std::string MissingDisplayReason();
