// Small OBJ models shared by the tool's tests.
#pragma once

#include <string_view>

// Three groups on their own positions: "a" spans U 0.25..0.5, V 0.125..0.375;
// "Bee" spans U 0.5..0.75, V 0.5..0.75; "c" has a face without texture
// corners. The whole map spans U 0.25..0.75, V 0.125..0.75. Every value is
// exact in binary, so expected results are exact too.
inline constexpr std::string_view kThreePieces =
    "v 0 0 0\n"
    "v 1 0 0\n"
    "v 1 1 0\n"
    "v 2 0 0\n"
    "v 3 0 0\n"
    "v 3 1 0\n"
    "vt 0.25 0.125\n"
    "vt 0.5 0.125\n"
    "vt 0.5 0.375\n"
    "vt 0.5 0.5\n"
    "vt 0.75 0.5\n"
    "vt 0.75 0.75\n"
    "g a\n"
    "f 1/1 2/2 3/3\n"
    "g Bee\n"
    "f 4/4 5/5 6/6\n"
    "g c\n"
    "f 1 3 5\n";

inline constexpr int kThreePiecesLineCount = 18;

inline constexpr std::string_view kHeaderFirstLine =
    "#The UV map for this object was created by Skeinwright V1.1";
