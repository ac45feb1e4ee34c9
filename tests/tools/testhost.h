// A ToolHost for the tool tests: records every call, and when given a real
// document carries the calls out on it the way the main window does.
#pragma once

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/objfile.h"
#include "tools/toolhost.h"

class TPositionForm;

class TestHost final : public ToolHost {
 public:
  std::vector<std::string> calls;
  // Number of whole-view redraws the calls would have caused.
  int renders = 0;

  OBJFile* document = nullptr;
  OBJGroup* selection = nullptr;
  // The form whose members ApplyPositionTool reads.
  TPositionForm* position = nullptr;
  bool modified = false;
  // Runs at the start of SetGroupsVisible, to look at the rows at that moment.
  std::function<void()> onSetGroupsVisible;

  void SelectGroup(const std::string& name) override;
  void SetGroupsVisible(int mode) override;
  void SetGroupVisible(const std::string& name, bool visible) override;
  void ApplyPositionTool() override;

  // The main window's refresh: the selection's bounds, or the whole map's.
  void RefreshPositionTool(const PixelRect& displayRect);
};

// A document read from a small OBJ file written into a temporary folder.
// The default text has groups "Left" (U 0.25..0.75, V 0.1..0.4), "Right"
// (U 0.5..0.9, V 0.5..0.9) and "Bare" (a face without texture corners).
class Fixture {
 public:
  static const char* const kPieces;
  explicit Fixture(const char* objText = kPieces);
  OBJFile& Document() { return *document_; }
  OBJGroup& Group(const char* name);

 private:
  QTemporaryDir dir_;
  std::unique_ptr<OBJFile> document_;
};
