// The Edit menu: which target each command acts on, the closing steps, and
// the enabling when the menu opens.
#include <QAction>

#include <functional>

#include "document/objfile.h"
#include "tools/posdlg.h"
#include "windowfixture.h"

namespace {

// A: triangle (0.6, 0.6) (0.8, 0.6) (0.6, 0.8); B: (0.1, 0.1) (0.3, 0.1) (0.1, 0.3).
constexpr const char* kTwoTriangles =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\n"
    "vt 0.6 0.6\nvt 0.8 0.6\nvt 0.6 0.8\n"
    "vt 0.1 0.1\nvt 0.3 0.1\nvt 0.1 0.3\n"
    "g A\nf 1/1 2/2 3/3\n"
    "g B\nf 1/4 2/5 3/6\n";

struct Corner {
  double u, v;
};

class EditMenuTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Open(WriteFile(QStringLiteral("two.obj"), kTwoTriangles));
    ASSERT_NE(window_->Document, nullptr);
  }
  Corner First(const char* group) const {
    const OBJVertex& c = Group(group).Face(0).UV(0);
    return {c.U, c.V};
  }
};

struct EditCase {
  const char* name;
  void (TSkeinview::*command)();
  const char* selected;  // "" for the entire UV
  Corner a, b;           // first corner of A and of B afterwards
};

}  // namespace

TEST_F(EditMenuTest, EachCommandActsOnTheSelectionOrTheWholeMap) {
  const EditCase cases[] = {
      // About the selection's own bounds (A: 0.6 .. 0.8, centre 0.7, 0.7).
      {"flip A", &TSkeinview::Flip1Click, "A", {0.8, 0.6}, {0.1, 0.1}},
      {"invert A", &TSkeinview::Invert1Click, "A", {0.6, 0.8}, {0.1, 0.1}},
      {"rotate right A", &TSkeinview::RotateRight1Click, "A", {0.6, 0.8}, {0.1, 0.1}},
      {"rotate left A", &TSkeinview::RotateLeft1Click, "A", {0.8, 0.6}, {0.1, 0.1}},
      // Scaling is about U, V = 0, 0.
      {"shrink A", &TSkeinview::ShrinkBoth1Click, "A", {0.3, 0.3}, {0.1, 0.1}},
      {"double A", &TSkeinview::DoubleinSize1Click, "A", {1.2, 1.2}, {0.1, 0.1}},
      // The whole map: bounds 0.1 .. 0.8, centre 0.45, 0.45.
      {"flip all", &TSkeinview::Flip1Click, "", {0.3, 0.6}, {0.8, 0.1}},
      {"invert all", &TSkeinview::Invert1Click, "", {0.6, 0.3}, {0.1, 0.8}},
      {"rotate right all", &TSkeinview::RotateRight1Click, "", {0.6, 0.3}, {0.1, 0.8}},
      {"rotate left all", &TSkeinview::RotateLeft1Click, "", {0.3, 0.6}, {0.8, 0.1}},
      {"shrink all", &TSkeinview::ShrinkBoth1Click, "", {0.3, 0.3}, {0.05, 0.05}},
      {"double all", &TSkeinview::DoubleinSize1Click, "", {1.2, 1.2}, {0.2, 0.2}},
      // Always the whole map, whatever is selected.
      {"expand with A", &TSkeinview::Expand1Click, "A", {5.0 / 7.0, 5.0 / 7.0}, {0.0, 0.0}},
      // Two groups: a 2 x 2 grid of cells 0.5 wide, A first.
      {"tile with A", &TSkeinview::Tile1Click, "A", {0.0, 0.0}, {0.5, 0.0}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Open(window_->OpenDialog1.FileName);
    window_->SelectGroup(c.selected);
    const QImage before = window_->BackBuffer.copy();
    (window_.get()->*c.command)();
    EXPECT_NEAR(First("A").u, c.a.u, 1e-12);
    EXPECT_NEAR(First("A").v, c.a.v, 1e-12);
    EXPECT_NEAR(First("B").u, c.b.u, 1e-12);
    EXPECT_NEAR(First("B").v, c.b.v, 1e-12);
    // Closing steps: modified, rendered, and the selection kept.
    EXPECT_TRUE(window_->Modified);
    EXPECT_NE(window_->BackBuffer, before);
    EXPECT_EQ(SelectedName(), *c.selected ? std::string(c.selected) : std::string("(entire UV)"));
  }
}

TEST_F(EditMenuTest, FlipTwiceRestoresAndStaysModified) {
  window_->SelectGroup("A");
  window_->Flip1Click();
  window_->Flip1Click();
  EXPECT_NEAR(First("A").u, 0.6, 1e-12);
  EXPECT_TRUE(window_->Modified);
}

TEST_F(EditMenuTest, ThePositionToolShowsTheNewBoundsAfterACommand) {
  window_->SelectGroup("A");
  window_->ShrinkBoth1Click();
  EXPECT_NEAR(position_->BoundLeft, 0.3, 1e-12);
  EXPECT_NEAR(position_->BoundTop, 0.3, 1e-12);
  EXPECT_EQ(position_->ViewRect.Right, window_->DisplayArea->width());
}

TEST_F(EditMenuTest, SelectEntireUVDropsTheSelectionWithoutARender) {
  window_->SelectGroup("A");
  window_->SelectentireUV1Click();
  EXPECT_EQ(window_->Selection, nullptr);
  EXPECT_FALSE(Group("A").Selected);
  EXPECT_FALSE(window_->Modified);
  EXPECT_TRUE(StatusText().endsWith(QStringLiteral("Selected: [Entire UV]")));
  // Black again and unframed: no red and no inverted pixel is left. The
  // unit square's grey border shows on row 0 and column 0.
  const QImage& b = window_->BackBuffer;
  int coloured = 0;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      const QRgb p = b.pixel(x, y) & 0xFFFFFF;
      const bool border = (x == 0 || y == 0) && p == 0xC0C0C0;
      coloured += (p != 0xFFFFFF && p != 0x000000 && !border) ? 1 : 0;
    }
  }
  EXPECT_EQ(coloured, 0);
  // A's slanted edge, away from the frame, from (400, 200) to (300, 100) on 500 x 500.
  EXPECT_EQ(b.pixel(350, 150) & 0xFFFFFF, 0x000000u);
  // The next Flip acts on the whole map.
  window_->Flip1Click();
  EXPECT_NEAR(First("B").u, 0.8, 1e-12);
}

TEST_F(EditMenuTest, WithoutADocumentTheMenuIsDisabledAndCommandsDoNothing) {
  window_->Edit1Click();
  EXPECT_TRUE(window_->Flip1->isEnabled());
  EXPECT_TRUE(window_->Position1->isEnabled());
  window_->Close1Click();
  window_->Edit1Click();
  for (QAction* item : {window_->Flip1, window_->Invert1, window_->RotateLeft1, window_->RotateRight1,
                        window_->ShrinkBoth1, window_->DoubleinSize1, window_->Tile1, window_->Expand1,
                        window_->SelectentireUV1, window_->Position1}) {
    EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
  }
  for (auto command : {&TSkeinview::Flip1Click, &TSkeinview::Invert1Click, &TSkeinview::RotateRight1Click,
                       &TSkeinview::RotateLeft1Click, &TSkeinview::ShrinkBoth1Click,
                       &TSkeinview::DoubleinSize1Click, &TSkeinview::Tile1Click, &TSkeinview::Expand1Click,
                       &TSkeinview::SelectentireUV1Click}) {
    (window_.get()->*command)();
    EXPECT_FALSE(window_->Modified);
  }
}

TEST_F(EditMenuTest, AnEditThatWouldNotBeFiniteIsRefusedWithOneMessageAndChangesNothing) {
  // Line 9 overflows a double; only group "far" names it.
  Open(WriteFile(QStringLiteral("far.obj"),
                 "v 0 0 0\nvt 0.25 0.25\nvt 0.5 0.25\nvt 0.5 0.5\ng A\nf 1/1 1/2 1/3\n"
                 "g far\nvt 0.75 0.75\nvt 1e999 0.75\nf 1/4 1/5 1/1\n"));
  ASSERT_NE(window_->Document, nullptr);
  using Kind = ScriptedPrompts::Kind;
  struct Case {
    const char* caption;
    std::function<void()> command;
    const char* selected;
  };
  const Case cases[] = {
      {"Flip Left/Right", [this] { window_->Flip1Click(); }, ""},
      {"Invert Up/Down", [this] { window_->Invert1Click(); }, "far"},
      {"Rotate Right", [this] { window_->RotateRight1Click(); }, ""},
      {"Rotate Left", [this] { window_->RotateLeft1Click(); }, "far"},
      {"Shrink in Half", [this] { window_->ShrinkBoth1Click(); }, ""},
      {"Double in Size", [this] { window_->DoubleinSize1Click(); }, "far"},
      {"Expand UV to Fit", [this] { window_->Expand1Click(); }, "A"},
      // Every group moves or none: A, which is finite, stays too.
      {"Tile", [this] { window_->Tile1Click(); }, "A"},
      {"Size/Position", [this] { window_->ApplyPositionTool(); }, "far"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    window_->SelectGroup(c.selected);
    const QImage before = window_->BackBuffer.copy();
    const Corner a = First("A");
    prompts_.ClearCalls();
    c.command();
    const auto messages = prompts_.CallsOf(Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.toStdString(),
              std::string(c.caption) +
                  " was refused: the result would not be finite (line 9 holds a texture coordinate out of the "
                  "double range). Nothing was changed.");
    EXPECT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(First("A").u, a.u);
    EXPECT_EQ(First("A").v, a.v);
    EXPECT_EQ(Group("far").Face(0).UV(0).U, 0.75);
    EXPECT_FALSE(window_->Modified);
    EXPECT_FALSE(window_->Undo1->isEnabled());
    EXPECT_EQ(window_->BackBuffer, before);
  }
  // An edit of the finite group alone goes ahead without a message.
  window_->SelectGroup("A");
  prompts_.ClearCalls();
  window_->Flip1Click();
  EXPECT_TRUE(prompts_.CallsOf(Kind::Message).empty());
  EXPECT_EQ(First("A").u, 0.5);
  EXPECT_TRUE(window_->Modified);
}
