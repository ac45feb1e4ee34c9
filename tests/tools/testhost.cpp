/*
 * Plays the host in the tool tests: it notes the tools' requests as text in calls, carries them
 * out on the document and counts the renders that would follow. Fixture supplies such a document
 * by writing OBJ text to a file and loading it.
 */
#include "testhost.h"

#include <gtest/gtest.h>

#include <QFile>

#include "tools/posdlg.h"

void TestHost::SelectGroup(const std::string& name) {
  calls.push_back("SelectGroup(" + name + ")");
  if (document != nullptr) selection = document->FindGroup(name);
}

void TestHost::SetGroupsVisible(int mode) {
  // Runs before a flag changes, so a test can look at the rows as they still are.
  if (onSetGroupsVisible) onSetGroupsVisible();
  calls.push_back("SetGroupsVisible(" + std::to_string(mode) + ")");
  if (document == nullptr) return;
  for (size_t i = 0; i < document->GroupCount(); ++i) {
    OBJGroup& group = document->Group(i);
    // 1 shows, 0 hides and other modes flip.
    group.Visible = mode == 1 ? true : mode == 0 ? false : !group.Visible;
  }
  ++renders;
}

void TestHost::SetGroupVisible(const std::string& name, bool visible) {
  calls.push_back("SetGroupVisible(" + name + (visible ? ",1)" : ",0)"));
  if (document == nullptr) return;
  OBJGroup* group = document->FindGroup(name);
  // A flag that already has the value counts no render.
  if (group == nullptr || group->Visible == visible) return;
  group->Visible = visible;
  ++renders;
}

void TestHost::ApplyPositionTool() {
  calls.push_back("ApplyPositionTool");
  if (document == nullptr || position == nullptr) return;
  const TPositionForm& p = *position;
  if (selection != nullptr) {
    selection->SetBounds(p.BoundLeft, p.BoundTop, p.BoundRight, p.BoundBottom);
  } else {
    document->SetBounds(p.BoundLeft, p.BoundTop, p.BoundRight, p.BoundBottom);
  }
  modified = true;
  ++renders;
}

void TestHost::RefreshPositionTool(const PixelRect& displayRect) {
  // position must be set, and document too when nothing is selected.
  const UVBounds b = selection != nullptr ? selection->GetBounds() : document->GetBounds();
  position->ShowBounds(displayRect, b.MinU, b.MinV, b.MaxU, b.MaxV);
}

// Left spans U 0.25 to 0.75 and V 0.1 to 0.4, Right 0.5 to 0.9 in both; Bare has no texture
// corners.
const char* const Fixture::kPieces =
    "v 0 0 0\n"
    "v 1 0 0\n"
    "v 1 1 0\n"
    "v 0 1 0\n"
    "vt 0.25 0.1\n"
    "vt 0.75 0.1\n"
    "vt 0.75 0.4\n"
    "vt 0.25 0.4\n"
    "vt 0.5 0.5\n"
    "vt 0.9 0.5\n"
    "vt 0.9 0.9\n"
    "g Left\n"
    "f 1/1 2/2 3/3 4/4\n"
    "g Right\n"
    "f 1/5 2/6 3/7\n"
    "g Bare\n"
    "f 1 2 3\n";

Fixture::Fixture(const char* objText) : document_(std::make_unique<OBJFile>()) {
  const QString path = dir_.filePath(QStringLiteral("pieces.obj"));
  QFile file(path);
  const QByteArray bytes(objText);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    ADD_FAILURE() << "cannot write " << path.toStdString();
    return;
  }
  // Load opens the path itself, so buffered bytes must be written out first.
  file.close();
  const LoadReport report = document_->Load(path.toStdString());
  EXPECT_EQ(report.Result, LoadResult::Read) << report.Error;
}

OBJGroup& Fixture::Group(const char* name) {
  OBJGroup* group = document_->FindGroup(name);
  if (group == nullptr) throw std::runtime_error(std::string("no group ") + name);
  return *group;
}
