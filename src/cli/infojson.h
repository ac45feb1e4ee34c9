// The JSON summary printed by --info.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class OBJFile;

// {"lines": N, "groups": [{"name": "...", "faces": N, "corners": N,
// "bounds": [MINU, MINV, MAXU, MAXV] or null}, ...]} on one line, groups in
// document order, in pieces to be written one after the other (a large
// document's summary is made in parts on several threads). Fills the
// groups' bounds caches.
std::vector<std::string> DocumentSummaryJson(OBJFile& doc);

// Shortest text that reads back as the same double; null for inf and NaN,
// which JSON cannot express.
void AppendJsonNumber(std::string& out, double value);

// A quoted JSON string. Valid UTF-8 is copied as it is; every byte that is
// not part of a valid UTF-8 sequence becomes \u00XX of that byte, so the
// original bytes can be recovered.
void AppendJsonString(std::string& out, std::string_view bytes);
