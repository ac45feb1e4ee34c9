// What the tool windows need of the main window. The main window implements
// it; the tools forward every user action through it and keep no document
// state of their own.
#pragma once

#include <string>

class OBJFile;
class OBJGroup;

class ToolHost {
 public:
  virtual ~ToolHost() = default;
  // Group names are the document's bytes, not display text.
  virtual void SelectGroup(const std::string& name) = 0;
  virtual void SetGroupsVisible(int mode) = 0;  // 1 all, 0 none, other: invert
  virtual void SetGroupVisible(const std::string& name, bool visible) = 0;
  // Fits the selection (or the whole map) to the Size/Position tool's bounds.
  virtual void ApplyPositionTool() = 0;
};
