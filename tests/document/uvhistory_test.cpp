// Undo history of texture values: exact values back and forth, the saved
// state through undo, redo and dropped steps, the memory bound, and values
// that no longer fit the document.
#include "document/uvhistory.h"

#include "document/editcommands.h"
#include "document/objfile.h"
#include "support/uvbits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Two groups; a rotation of either about a centre like 0.35 leaves values
// that are not the decimal ones read, so only kept values bring them back.
const char* const kTwoGroups =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\n"
    "vt 0.1 0.2\nvt 0.3 0.2\nvt 0.1 0.7\n"
    "vt 0.6 0.6\nvt 0.9 0.6\nvt 0.6 0.95\n"
    "g a\nf 1/1 2/2 3/3\n"
    "g b\nf 1/4 2/5 3/6\nf 1/4 3/6 2/5\n";

// Each test starts from a fresh document and an empty history, a state that counts as saved.
class HistoryTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(doc_.LoadFromBytes(kTwoGroups)); }
  // Rotates target (null: the whole map) as one recorded step.
  void RotateStep(OBJGroup* target, const char* caption = "Rotate Right") {
    // Taken before the rotation, since these are the values an undo puts back; a snapshot taken
    // after it would make the undo change nothing.
    UVSnapshot before = UVSnapshot::Take(doc_, target);
    RotateSelectionRight(doc_, target);
    history_.Record(caption, std::move(before));
  }
  OBJFile doc_;
  UVHistory history_;
};

}  // namespace

// states[k] holds the value bits after k steps: the whole map, then b, then a. Bits are compared
// rather than near-equal doubles, so turning the map back by calculation would not pass for the
// kept values.
TEST_F(HistoryTest, UndoAndRedoGiveBackTheExactValuesOfEachState) {
  std::vector<std::vector<uint64_t>> states = {UVBits(doc_)};
  RotateStep(nullptr);
  states.push_back(UVBits(doc_));
  RotateStep(&doc_.Group(1));
  states.push_back(UVBits(doc_));
  RotateStep(&doc_.Group(0));
  states.push_back(UVBits(doc_));
  ASSERT_NE(states[0], states[1]);
  ASSERT_NE(states[1], states[2]);
  ASSERT_NE(states[2], states[3]);
  for (int i = 3; i > 0; --i) {
    ASSERT_TRUE(history_.Undo(doc_));
    EXPECT_EQ(UVBits(doc_), states[static_cast<size_t>(i - 1)]) << "undo to state " << i - 1;
  }
  EXPECT_FALSE(history_.CanUndo());
  EXPECT_FALSE(history_.Undo(doc_));
  for (size_t i = 1; i <= 3; ++i) {
    ASSERT_TRUE(history_.Redo(doc_));
    EXPECT_EQ(UVBits(doc_), states[i]) << "redo to state " << i;
  }
  EXPECT_FALSE(history_.Redo(doc_));
}

TEST_F(HistoryTest, BoundsAreMeasuredAgainAfterAnUndo) {
  OBJGroup& a = doc_.Group(0);
  const UVBounds before = a.GetBounds();
  UVSnapshot kept = UVSnapshot::Take(doc_, &a);
  a.Move(0.25, 0.125);  // keeps the bounds cache in step
  history_.Record("Move a", std::move(kept));
  ASSERT_TRUE(history_.Undo(doc_));
  const UVBounds after = a.GetBounds();
  EXPECT_EQ(after.MinU, before.MinU);
  EXPECT_EQ(after.MaxV, before.MaxV);
  EXPECT_TRUE(a.Contains(0.1, 0.2));
}

TEST_F(HistoryTest, AGroupStepKeepsOnlyThatGroupsValues) {
  const size_t all = UVSnapshot::CostOf(doc_, nullptr);
  const size_t b = UVSnapshot::CostOf(doc_, &doc_.Group(1));
  EXPECT_EQ(all, 6 * sizeof(OBJVertex));
  EXPECT_EQ(b, 3 * sizeof(OBJVertex));  // two faces, three `vt` lines
  RotateStep(&doc_.Group(1));
  EXPECT_EQ(history_.Bytes(), b);
  RotateStep(nullptr);
  // The costs of the kept steps add up: 3 values, then 3 + 6 = 9, though b's values are in both
  // snapshots.
  EXPECT_EQ(history_.Bytes(), b + all);
}

TEST_F(HistoryTest, CaptionsNameTheStepsUndoAndRedoWouldTake) {
  EXPECT_EQ(history_.UndoCaption(), "");
  RotateStep(nullptr, "Flip Left/Right");
  RotateStep(&doc_.Group(0), "Move a");
  EXPECT_EQ(history_.UndoCaption(), "Move a");
  EXPECT_EQ(history_.RedoCaption(), "");
  history_.Undo(doc_);
  EXPECT_EQ(history_.UndoCaption(), "Flip Left/Right");
  EXPECT_EQ(history_.RedoCaption(), "Move a");
  // A new step takes the place of what could be redone.
  RotateStep(&doc_.Group(1), "Move b");
  EXPECT_FALSE(history_.CanRedo());
  EXPECT_EQ(history_.StepCount(), 2u);
  EXPECT_EQ(history_.UndoCaption(), "Move b");
}

// By number of steps done: the loaded state is saved at 0, and MarkSaved moves that to 1. The next
// step goes to 2; undoing passes 1, which is saved, then 0, which no longer is, and the redo
// returns to 1.
TEST_F(HistoryTest, TheSavedStateIsFoundAgainByUndoAndRedo) {
  EXPECT_TRUE(history_.AtSavedState());
  RotateStep(nullptr);
  EXPECT_FALSE(history_.AtSavedState());
  history_.Undo(doc_);
  EXPECT_TRUE(history_.AtSavedState());
  history_.Redo(doc_);
  history_.MarkSaved();
  RotateStep(nullptr);
  history_.Undo(doc_);
  EXPECT_TRUE(history_.AtSavedState());
  history_.Undo(doc_);
  EXPECT_FALSE(history_.AtSavedState());
  history_.Redo(doc_);
  EXPECT_TRUE(history_.AtSavedState());
}

// The save is at one step done, and the new step also leaves one step done, but with other values.
// Going by the count alone, the redo at the end would take the new state for the saved one.
TEST_F(HistoryTest, ANewStepAfterUndoingPastTheSaveLeavesItUnreachable) {
  RotateStep(nullptr);
  history_.MarkSaved();
  history_.Undo(doc_);
  RotateStep(&doc_.Group(0));
  history_.Undo(doc_);
  EXPECT_FALSE(history_.AtSavedState());
  history_.Redo(doc_);
  EXPECT_FALSE(history_.AtSavedState());
}

// The limit holds three whole-map steps and five are recorded, so steps 0 and 1 drop out. Undoing
// steps 4, 3 and 2 ends at states[2]; states[0], the loaded one, is out of reach.
TEST(HistoryLimit, TheOldestStepsGoFirstAndTheSavedStateWithThem) {
  OBJFile doc;
  ASSERT_TRUE(doc.LoadFromBytes(kTwoGroups));
  const size_t step = UVSnapshot::CostOf(doc, nullptr);
  UVHistory history(3 * step);
  std::vector<std::vector<uint64_t>> states = {UVBits(doc)};
  for (int i = 0; i < 5; ++i) {
    UVSnapshot before = UVSnapshot::Take(doc, nullptr);
    FlipSelection(doc, nullptr);
    // Two flips alone would bring back the values of two steps before, and states[2] could not be
    // told from states[0].
    doc.Move(0.5, 0);
    history.Record("Step " + std::to_string(i), std::move(before));
    states.push_back(UVBits(doc));
    EXPECT_LE(history.Bytes(), history.ByteLimit());
  }
  EXPECT_EQ(history.StepCount(), 3u);
  EXPECT_FALSE(history.AtSavedState());
  while (history.CanUndo()) history.Undo(doc);
  // Back three steps, to the state after the second; the file's is gone.
  EXPECT_EQ(UVBits(doc), states[2]);
  EXPECT_FALSE(history.AtSavedState());
}

// The limit is the cost of b, three values, and a step of exactly that size fits; the whole map
// takes six. The step before the large one must go too, as undoing it across a missing step would
// mix values of different states.
TEST(HistoryLimit, AStepLargerThanTheLimitIsNotKeptAndNothingBeforeItIsReachable) {
  OBJFile doc;
  ASSERT_TRUE(doc.LoadFromBytes(kTwoGroups));
  UVHistory history(UVSnapshot::CostOf(doc, &doc.Group(1)));
  history.Record("Move b", UVSnapshot::Take(doc, &doc.Group(1)));
  EXPECT_TRUE(history.CanUndo());
  EXPECT_FALSE(history.Fits(UVSnapshot::CostOf(doc, nullptr)));
  history.Record("Tile", UVSnapshot::Take(doc, nullptr));
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.AtSavedState());
}

TEST(HistoryLayout, ValuesKeptBeforeTheLayoutChangedAreNotPutBack) {
  struct Case {
    const char* name;
    void (*change)(OBJFile&);
  };
  // Reading the same text again gives as many values as before, so a comparison of sizes could not
  // tell that the kept ones are out of date.
  const Case cases[] = {
      {"another file read", [](OBJFile& d) { d.LoadFromBytes(kTwoGroups); }},
      {"corners given values of their own", [](OBJFile& d) {
         OBJFile source;
         source.LoadFromBytes(kTwoGroups);
         ASSERT_TRUE(d.InfuseFrom(source));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJFile doc;
    ASSERT_TRUE(doc.LoadFromBytes(kTwoGroups));
    UVHistory history;
    history.Record("Rotate Right", UVSnapshot::Take(doc, nullptr));
    RotateSelectionRight(doc, nullptr);
    c.change(doc);
    const std::vector<uint64_t> now = UVBits(doc);
    EXPECT_FALSE(history.Undo(doc));
    EXPECT_EQ(UVBits(doc), now);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.AtSavedState());
  }
}
