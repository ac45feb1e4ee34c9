// Edit, Undo and Redo in the window: every kind of change is one step that
// gives back the exact values, Modified follows the saved state, a drag is
// one step, and the history ends with the document it belongs to.
#include <QAction>
#include <QLineEdit>
#include <QTest>

#include <cstdint>
#include <functional>
#include <vector>

#include "document/objfile.h"
#include "support/uvbits.h"
#include "tools/posdlg.h"
#include "windowfixture.h"

namespace {

using Kind = ScriptedPrompts::Kind;

class UndoTest : public WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    OpenThreePieces();
  }
  std::vector<uint64_t> Values() const { return UVBits(*window_->Document); }
  void Select(const char* name) {
    window_->SelectGroup(name);
    ASSERT_EQ(SelectedName(), name[0] == '\0' ? std::string("(entire UV)") : std::string(name));
  }
  // C is the small piece at U, V 0.0625 .. 0.125: pixels 31 .. 62, 437 .. 468.
  void DragC(int fromX, int fromY, int toX, int toY) {
    // As a user's pointer would: it comes to the spot, presses, and the first
    // move finds the zone if the pointer had not found it yet.
    Hover(fromX, fromY);
    Press(fromX, fromY);
    ASSERT_EQ(SelectedName(), "C");
    DragTo(fromX, fromY);
    for (int step = 1; step <= 5; ++step) {
      DragTo(fromX + (toX - fromX) * step / 5, fromY + (toY - fromY) * step / 5);
    }
    Release(toX, toY);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window_.get(), static_cast<Qt::Key>(key), modifiers);
  }
  static int VtLineCount(const std::string& text) {
    int n = text.rfind("vt ", 0) == 0 ? 1 : 0;
    for (size_t at = text.find("\nvt "); at != std::string::npos; at = text.find("\nvt ", at + 1)) ++n;
    return n;
  }
};

struct StepCase {
  const char* selected;  // "" for the entire UV
  const char* undoText;  // Undo1's caption afterwards
  std::function<void(UndoTest&, TSkeinview&)> step;
};

}  // namespace

TEST_F(UndoTest, EveryKindOfChangeIsOneStepUndoneAndRedoneToTheExactValues) {
  const StepCase cases[] = {
      // The drags first, while C is where DragC finds it.
      {"", "&Undo Stretch C", [](UndoTest& t, TSkeinview&) { t.DragC(32, 452, 7, 452); }},
      {"C", "&Undo Move C", [](UndoTest& t, TSkeinview&) { t.DragC(46, 452, 20, 300); }},
      {"A", "&Undo Flip Left/Right", [](UndoTest&, TSkeinview& w) { w.Flip1Click(); }},
      {"", "&Undo Invert Up/Down", [](UndoTest&, TSkeinview& w) { w.Invert1Click(); }},
      {"B", "&Undo Rotate Right", [](UndoTest&, TSkeinview& w) { w.RotateRight1Click(); }},
      {"", "&Undo Rotate Left", [](UndoTest&, TSkeinview& w) { w.RotateLeft1Click(); }},
      {"A", "&Undo Shrink in Half", [](UndoTest&, TSkeinview& w) { w.ShrinkBoth1Click(); }},
      {"", "&Undo Double in Size", [](UndoTest&, TSkeinview& w) { w.DoubleinSize1Click(); }},
      {"", "&Undo Expand UV to Fit", [](UndoTest&, TSkeinview& w) { w.Expand1Click(); }},
      {"B", "&Undo Tile", [](UndoTest&, TSkeinview& w) { w.Tile1Click(); }},
      {"A", "&Undo Size/Position",
       [](UndoTest&, TSkeinview& w) {
         // A box whose fit leaves values no decimal text gives back.
         w.PositionForm->BoundLeft = 0.1;
         w.PositionForm->BoundTop = 0.3;
         w.PositionForm->BoundRight = 0.7;
         w.PositionForm->BoundBottom = 0.9;
         w.ApplyPositionTool();
       }},
  };
  // One step after another, then all undone and all redone.
  std::vector<std::vector<uint64_t>> states = {Values()};
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.undoText);
    Select(c.selected);
    c.step(*this, *window_);
    EXPECT_NE(Values(), states.back());
    states.push_back(Values());
    EXPECT_TRUE(window_->Modified);
    EXPECT_EQ(window_->Undo1->text(), QString::fromUtf8(c.undoText));
    EXPECT_TRUE(window_->Undo1->isEnabled());
    EXPECT_FALSE(window_->Redo1->isEnabled());
  }
  ASSERT_EQ(window_->History.StepCount(), std::size(cases));
  for (size_t i = std::size(cases); i > 0; --i) {
    SCOPED_TRACE(cases[i - 1].undoText);
    window_->Undo1Click();
    EXPECT_EQ(Values(), states[i - 1]);
    EXPECT_EQ(window_->Redo1->text(), QString::fromUtf8(cases[i - 1].undoText).replace(QStringLiteral("&Undo"), QStringLiteral("&Redo")));
    EXPECT_TRUE(window_->Redo1->isEnabled());
  }
  EXPECT_FALSE(window_->Modified);
  EXPECT_FALSE(window_->Undo1->isEnabled());
  EXPECT_EQ(window_->Undo1->text(), QStringLiteral("&Undo"));
  for (size_t i = 1; i <= std::size(cases); ++i) {
    window_->Redo1Click();
    EXPECT_EQ(Values(), states[i]) << cases[i - 1].undoText;
    EXPECT_TRUE(window_->Modified);
  }
  EXPECT_FALSE(window_->Redo1->isEnabled());
}

TEST_F(UndoTest, ADragOfManyMovesIsOneStepHoldingOnlyThePiecesValues) {
  const std::vector<uint64_t> before = Values();
  DragC(46, 452, 141, 367);
  ASSERT_NE(Values(), before);
  EXPECT_EQ(window_->History.StepCount(), 1u);
  EXPECT_EQ(window_->History.Bytes(), 4 * sizeof(OBJVertex));
  window_->Undo1Click();
  EXPECT_EQ(Values(), before);
  EXPECT_FALSE(window_->Undo1->isEnabled());
  // A press and release on the spot changes nothing and records nothing.
  Click(46, 452);
  EXPECT_EQ(window_->History.StepCount(), 1u);
  EXPECT_TRUE(window_->Redo1->isEnabled());
}

TEST_F(UndoTest, KeysPressedAmidADragDoNothing) {
  // A flip amid the drag would be a step inside the drag's step, and undoing
  // both left C where the drag had got to; a deselect left the drag
  // unrecorded, so Close dropped it without asking.
  const std::vector<uint64_t> before = Values();
  for (int key : {int(Qt::Key_H), int(Qt::Key_Escape), int(Qt::Key_W), int(Qt::Key_1)}) {
    SCOPED_TRACE(key);
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_W || key == Qt::Key_1 ? Qt::ControlModifier : Qt::NoModifier;
    Hover(46, 452);
    Press(46, 452);
    ASSERT_EQ(SelectedName(), "C");
    DragTo(46, 452);
    DragTo(80, 420);
    Key(key, modifiers);
    DragTo(141, 367);
    Release(141, 367);
    ASSERT_NE(window_->Document, nullptr);
    EXPECT_EQ(SelectedName(), "C");
    EXPECT_TRUE(window_->Modified);
    EXPECT_EQ(window_->Undo1->text(), QStringLiteral("&Undo Move C"));
    window_->Undo1Click();
    EXPECT_EQ(Values(), before);
    EXPECT_FALSE(window_->Undo1->isEnabled());
    EXPECT_FALSE(window_->Modified);
    // Ctrl+1 neither showed the Visibility tool nor ticked its item.
    EXPECT_FALSE(window_->Visibility1->isChecked());
  }
  EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(UndoTest, ModifiedFollowsTheSavedStateAcrossSaves) {
  window_->Flip1Click();
  window_->Save1Click();
  EXPECT_FALSE(window_->Modified);
  window_->RotateRight1Click();
  EXPECT_TRUE(window_->Modified);
  window_->Undo1Click();
  EXPECT_FALSE(window_->Modified);
  // Back at the file's state: closing asks nothing.
  window_->Undo1Click();
  EXPECT_TRUE(window_->Modified);
  window_->Redo1Click();
  EXPECT_FALSE(window_->Modified);
  window_->Close1Click();
  EXPECT_TRUE(prompts_.Calls().empty());
  EXPECT_EQ(window_->Document, nullptr);
}

TEST_F(UndoTest, SavingUnderANameIsASavePointToo) {
  window_->Invert1Click();
  prompts_.QueueSaveFile(TempPath(QStringLiteral("other.obj")));
  window_->SaveAs1Click();
  ASSERT_FALSE(window_->Modified);
  window_->Undo1Click();
  EXPECT_TRUE(window_->Modified);
  window_->Redo1Click();
  EXPECT_FALSE(window_->Modified);
}

TEST_F(UndoTest, OpeningAndClosingEndTheHistory) {
  window_->Flip1Click();
  window_->Undo1Click();
  ASSERT_TRUE(window_->Redo1->isEnabled());
  OpenThreePieces();
  EXPECT_EQ(window_->History.StepCount(), 0u);
  EXPECT_FALSE(window_->Undo1->isEnabled());
  EXPECT_FALSE(window_->Redo1->isEnabled());
  window_->Flip1Click();
  prompts_.QueueSaveChanges(SaveChangesAnswer::No);
  window_->Close1Click();
  EXPECT_EQ(window_->History.StepCount(), 0u);
  EXPECT_FALSE(window_->Undo1->isEnabled());
  window_->Undo1Click();  // nothing to act on
}

TEST_F(UndoTest, AnotherPieceModeEndsTheHistory) {
  // The kept values belong to pieces that are formed anew from the file.
  window_->Flip1Click();
  window_->Invert1Click();
  window_->Undo1Click();
  ASSERT_TRUE(window_->Undo1->isEnabled());
  ASSERT_TRUE(window_->Redo1->isEnabled());
  prompts_.QueueSaveChanges(SaveChangesAnswer::No);
  window_->PiecesbyIsland1->trigger();
  ASSERT_EQ(window_->Document->Pieces(), PieceMode::Islands);
  EXPECT_EQ(window_->History.StepCount(), 0u);
  EXPECT_FALSE(window_->Undo1->isEnabled());
  EXPECT_FALSE(window_->Redo1->isEnabled());
  EXPECT_FALSE(window_->Modified);
  // The first step of the new pieces is undone to the file's state.
  const std::vector<uint64_t> read = Values();
  window_->Flip1Click();
  window_->Undo1Click();
  EXPECT_EQ(Values(), read);
  EXPECT_FALSE(window_->Modified);
}

TEST_F(UndoTest, ClearingTheHistoryKeepsUnsavedChangesUnsaved) {
  window_->Flip1Click();
  window_->ClearHistory();
  EXPECT_FALSE(window_->Undo1->isEnabled());
  EXPECT_TRUE(window_->Modified);
  window_->Flip1Click();
  window_->Undo1Click();
  EXPECT_TRUE(window_->Modified);
}

TEST_F(UndoTest, UndoRedrawsAndRefreshesTheTools) {
  Select("A");
  window_->Position1Click();
  window_->RenderView();
  const QImage before = window_->BackBuffer.copy();
  const QString left = position_->LeftEdit->text();
  window_->Flip1Click();
  window_->DoubleinSize1Click();
  ASSERT_NE(position_->LeftEdit->text(), left);
  window_->Undo1Click();
  window_->Undo1Click();
  EXPECT_EQ(position_->LeftEdit->text(), left);
  EXPECT_EQ(window_->BackBuffer, before);
  EXPECT_EQ(SelectedName(), "A");
}

TEST_F(UndoTest, TheStandardKeysUndoAndRedo) {
  const std::vector<uint64_t> before = Values();
  window_->Flip1Click();
  const std::vector<uint64_t> after = Values();
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Values(), before);
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Values(), after);
  Key(Qt::Key_Z, Qt::ControlModifier);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Values(), after);
}

TEST_F(UndoTest, AnInfusionLeavesTheOpenDocumentAndItsHistoryAlone) {
  window_->Flip1Click();
  const std::vector<uint64_t> flipped = Values();
  const QString target = WriteFile(QStringLiteral("target.obj"), kThreePieces);
  prompts_.QueueOpenFile(target);
  window_->InfuseMapping1Click();
  EXPECT_EQ(Values(), flipped);
  EXPECT_EQ(window_->History.StepCount(), 1u);
  window_->Undo1Click();
  EXPECT_FALSE(window_->Modified);
}

TEST_F(UndoTest, UndoingPastASaveThatSplitSharedLinesSavesTheFilesValuesAgain) {
  // A and B share the corner line 2: moving A alone splits it on saving.
  const std::string shared =
      "v 0 0 0\nv 1 0 0\nv 1 1 0\n"
      "vt 0.25 0.25\nvt 0.5 0.25\nvt 0.5 0.5\nvt 0.75 0.25\nvt 0.75 0.5\n"
      "g A\nf 1/1 2/2 3/3\n"
      "g B\nf 1/2 2/4 3/5\n";
  const QString path = WriteFile(QStringLiteral("shared.obj"), shared);
  Open(path);
  const std::vector<uint64_t> read = Values();
  Select("A");
  window_->ShrinkBoth1Click();
  window_->Save1Click();
  const std::string split = ReadFile(path);
  ASSERT_EQ(VtLineCount(split), 6) << "the shared line was not split:\n" << split;
  window_->Undo1Click();
  EXPECT_EQ(Values(), read);
  ASSERT_TRUE(window_->Modified);
  window_->Save1Click();
  EXPECT_EQ(VtLineCount(ReadFile(path)), 5) << ReadFile(path);
  // Read back, every corner has the value it was first read with.
  Open(path);
  EXPECT_EQ(Values(), read);
}
