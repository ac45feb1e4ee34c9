// View menu, the piece modes: radio items that follow the open document,
// and choosing another mode reads the file again behind the save prompt.
#include <QAction>
#include <QImage>

#include "document/objfile.h"
#include "tools/lpform.h"
#include "windowfixture.h"

namespace {

using Kind = ScriptedPrompts::Kind;

// Two groups; group A holds two islands.
constexpr const char* kGroupsAndIslands =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\n"
    "vt 0.1 0.1\nvt 0.2 0.1\nvt 0.2 0.2\n"
    "vt 0.5 0.5\nvt 0.6 0.5\nvt 0.6 0.6\n"
    "vt 0.1 0.1\nvt 0.2 0.1\nvt 0.2 0.2\n"
    "g A\nf 1/1 2/2 3/3\nf 1/4 2/5 3/6\n"
    "g B\nf 1/7 2/8 3/9\n";

class PiecesMenuTest : public WindowTest {
 protected:
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < visibility_->RowCount(); ++i) rows.push_back(visibility_->RowName(i));
    return rows;
  }
  // The checked radio item, as the menu shows it when opened.
  QString CheckedItem() {
    window_->View1Click();
    for (QAction* item : {window_->PiecesbyGroup1, window_->PiecesbyObject1, window_->PiecesbyIsland1}) {
      if (item->isChecked()) return item->objectName();
    }
    return {};
  }
};

}  // namespace

TEST_F(PiecesMenuTest, TheItemsFollowTheDocumentAndAreOffWithoutOne) {
  window_->View1Click();
  for (QAction* item : {window_->PiecesbyGroup1, window_->PiecesbyObject1, window_->PiecesbyIsland1}) {
    EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    EXPECT_TRUE(item->isCheckable());
  }
  // A file without g lines and one o line opens by islands.
  Open(WriteFile(QStringLiteral("plain.obj"), "o Body\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                                               "vt 2 2\nf 1/1 2/2 3/3\nf 1/4 2/4 3/4\n"));
  ASSERT_NE(window_->Document, nullptr);
  EXPECT_EQ(StatusText(), QStringLiteral("Pieces: islands (2)"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Body 1", "Body 2"}));
  EXPECT_EQ(CheckedItem(), QStringLiteral("PiecesbyIsland1"));
  EXPECT_TRUE(window_->PiecesbyGroup1->isEnabled());
  Open(WriteFile(QStringLiteral("grouped.obj"), kGroupsAndIslands));
  EXPECT_EQ(StatusText(), QStringLiteral("Pieces: groups (2)"));
  EXPECT_EQ(CheckedItem(), QStringLiteral("PiecesbyGroup1"));
  // Close turns the items off at once, not only when the menu opens next.
  window_->Close1Click();
  EXPECT_FALSE(window_->PiecesbyIsland1->isEnabled());
  window_->PiecesbyIsland1->trigger();
  EXPECT_EQ(window_->Document, nullptr);
}

TEST_F(PiecesMenuTest, AnotherModeReadsTheFileAgainAndKeepsBackgroundAndTools) {
  const QString path = WriteFile(QStringLiteral("model.obj"), kGroupsAndIslands);
  Open(path);
  QImage background(8, 8, QImage::Format_RGB32);
  background.fill(Qt::green);
  window_->Background = background;
  window_->BackgroundMode = bmStretch;
  visibility_->show();
  window_->ZoomView(2.0, 10, 20);
  window_->PanView(7, -3);
  const ViewPlacement view = window_->Placement;
  ASSERT_NE(view, ViewPlacement());
  window_->SelectGroup("B");

  window_->PiecesbyIsland1->trigger();
  ASSERT_NE(window_->Document, nullptr);
  EXPECT_EQ(window_->Document->Pieces(), PieceMode::Islands);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A 1", "A 2", "B 1"}));
  EXPECT_EQ(StatusText(), QStringLiteral("Pieces: islands (3)"));
  EXPECT_EQ(CheckedItem(), QStringLiteral("PiecesbyIsland1"));
  EXPECT_EQ(window_->Selection, nullptr);
  EXPECT_FALSE(window_->Modified);
  EXPECT_EQ(window_->Background, background);
  EXPECT_EQ(window_->BackgroundMode, bmStretch);
  EXPECT_EQ(window_->Placement, view) << "the zoom and pan are kept";
  EXPECT_TRUE(visibility_->isVisible());
  EXPECT_EQ(window_->windowTitle(), TSkeinview::CaptionFor(path));
  EXPECT_TRUE(prompts_.Calls().empty()) << "no changes: no prompt";

  // The mode already in use reads nothing.
  window_->SelectGroup("A 2");
  window_->PiecesbyIsland1->trigger();
  EXPECT_EQ(window_->Selection, window_->Document->FindGroup("A 2"));
}

TEST_F(PiecesMenuTest, UnsavedChangesAskFirst) {
  const QString path = WriteFile(QStringLiteral("model.obj"), kGroupsAndIslands);
  Open(path);
  const auto changeB = [this] {
    window_->SelectGroup("B");
    window_->Flip1Click();
    ASSERT_TRUE(window_->Modified);
  };
  changeB();

  // Cancel: nothing is read, the changes and the mode stay.
  prompts_.QueueSaveChanges(SaveChangesAnswer::Cancel);
  window_->PiecesbyObject1->trigger();
  EXPECT_EQ(window_->Document->Pieces(), PieceMode::Groups);
  EXPECT_TRUE(window_->Modified);
  EXPECT_EQ(CheckedItem(), QStringLiteral("PiecesbyGroup1"));
  EXPECT_EQ(ReadFile(path), kGroupsAndIslands);

  // No: the changes are dropped and the file is read as it is on disk.
  prompts_.QueueSaveChanges(SaveChangesAnswer::No);
  window_->PiecesbyIsland1->trigger();
  ASSERT_NE(window_->Document, nullptr);
  EXPECT_EQ(window_->Document->Pieces(), PieceMode::Islands);
  EXPECT_FALSE(window_->Modified);
  EXPECT_EQ(ReadFile(path), kGroupsAndIslands);
  EXPECT_DOUBLE_EQ(window_->Document->FindGroup("B 1")->Face(0).UV(0).U, 0.1);

  // Yes: the changes are saved, then read back by the new mode.
  window_->SelectGroup("B 1");
  window_->Flip1Click();
  prompts_.QueueSaveChanges(SaveChangesAnswer::Yes);
  window_->PiecesbyGroup1->trigger();
  ASSERT_NE(window_->Document, nullptr);
  EXPECT_EQ(window_->Document->Pieces(), PieceMode::Groups);
  EXPECT_FALSE(window_->Modified);
  EXPECT_NE(ReadFile(path), kGroupsAndIslands);
  // B's face was flipped about its own centre: its first corner went from
  // U 0.1 to 0.2; A's face at the same place kept 0.1.
  EXPECT_DOUBLE_EQ(window_->Document->FindGroup("B")->Face(0).UV(0).U, 0.2);
  EXPECT_DOUBLE_EQ(window_->Document->FindGroup("A")->Face(0).UV(0).U, 0.1);
  EXPECT_TRUE(prompts_.AllAnswersUsed());
  EXPECT_EQ(prompts_.CallsOf(Kind::SaveChanges).size(), 3u);
}
