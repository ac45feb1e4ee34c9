// The menu bar item for item: names, captions, hints, order, shortcuts, and
// hints in the status bar while an item is highlighted.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <vector>

#include "windowfixture.h"

namespace {

// Holds the expected menu bar as a table and compares the real one with it by position, so an item
// that is added, dropped or moved fails the test. Table() gives the menus from left to right, each
// with its rows from top to bottom, and the first test walks both levels in step with the window's
// actions. The other tests open the File menu for real, to see what happens only while a menu is
// showing: hints in the status bar and the enabling of items.
struct Item {
  const char* name;
  const char* caption;  // "-" for a separator
  const char* hint;
  // Rows that leave this out expect an item without any shortcut, and that is checked as well.
  const char* keys = "";  // the shortcuts in portable text, "; " between two
};

// One entry of the menu bar with its drop-down. Separators count as items, so they need a row of
// their own to keep the later positions in step.
struct Menu {
  const char* name;
  const char* caption;
  std::vector<Item> items;
};

// The table is built at the first call and shared from then on. The order of the rows is part of
// what is tested, so a new menu item needs its row at the same place here.
const std::vector<Menu>& Table() {
  static const std::vector<Menu> table = {
      {"File1", "&File",
       {{"Open1", "&Open...", "Open an OBJ file to edit", "Ctrl+O"},
        {"Save1", "&Save", "Save your OBJ file", "Ctrl+S"},
        {"SaveAs1", "Save &As...", "Save your OBJ under a new name", "Ctrl+Shift+S"},
        {"Close1", "&Close", "Close this OBJ file", "Ctrl+W"},
        {"N2", "-", ""},
        {"InfuseMapping1", "&Infuse Mapping...", "Splice the UV mapping from this OBJ into another similar OBJ"},
        {"SaveBMP1", "Save &Template...", "Save the wireframe UV map", "Ctrl+T"},
        {"N1", "-", ""},
        {"Exit1", "E&xit", "Exit Skeinwright", "Ctrl+Q"}}},
      {"Edit1", "&Edit",
       {{"Undo1", "&Undo", "Take back the last change to the UV map", "Ctrl+Z"},
        {"Redo1", "&Redo", "Make the change taken back again", "Ctrl+Shift+Z; Ctrl+Y"},
        {"N7", "-", ""},
        {"Flip1", "&Flip Left/Right", "Flip the currently selected object, or the whole UV map, from left to right",
         "H"},
        {"Invert1", "&Invert Up/Down", "Invert the currently selected object, or the whole UV map, upside down",
         "V"},
        {"RotateRight1", "&Rotate Right",
         "Rotate the currently selected object, or the whole UV map, 90 degrees to the right", "R"},
        {"RotateLeft1", "Rotate &Left",
         "Rotate the currently selected object, or the whole UV map, 90 degrees to the left", "L"},
        {"N6", "-", ""},
        {"ShrinkBoth1", "Shrink in &Half", "Shrink the currently selected object, or the whole UV map, in half",
         "S"},
        {"DoubleinSize1", "&Double in Size", "Double the currently selected object, or the whole UV map, in size",
         "D"},
        {"N4", "-", ""},
        {"Tile1", "&Tile", "Lay out each piece in a tile pattern (use when pieces are overlapping)", "T"},
        {"Expand1", "&Expand UV to Fit", "Make the entire UV map span from 0,0 to 1,1", "E"},
        {"SelectentireUV1", "&Select Entire UV", "Select the entire UV map for subsequent operation",
         "Ctrl+A; Esc"}}},
      {"View1", "&View",
       {{"FrameAll1", "&Frame All", "Fit the whole UV map into the display area", "Home"},
        {"FrameSelection1", "Frame &Selection", "Fit the selected piece into the display area", "F"},
        {"ResetView1", "&Reset View", "Show the unit square over the display area", "Ctrl+0"},
        {"N8", "-", ""},
        {"KeepSquare1", "Keep &Square", "Keep U and V at the same scale, the unit square centred"},
        {"UnitSquareBorder1", "Unit Square &Border", "Show the border of the unit square under the wireframe"},
        {"N9", "-", ""},
        {"PiecesbyGroup1", "Pieces by &Group", "Make each group (g) of the file a piece"},
        {"PiecesbyObject1", "Pieces by &Object", "Make each object (o) of the file a piece"},
        {"PiecesbyIsland1", "Pieces by &Island",
         "Make each UV island, faces joined through shared texture coordinates, a piece"}}},
      {"Background1", "&Background",
       {{"SizeWindow2", "&Size Window...", "Enter a size for the display area"},
        {"N5", "-", ""},
        {"DontStretch1", "&Don't Stretch", "Fix the size of the display area to match the background image"},
        {"Stretch1", "Stretch Bitmap", "Stretch the background area to fill the display area"},
        {"StretchPreserve1", "Stretch, Preserve Aspect Ratio",
         "Stretch the background, while preserving the original aspect ratio"},
        {"N3", "-", ""},
        {"ImportBMP1", "&Import Image...", "Import a background image"},
        {"Remove1", "&Remove", "Remove the background image"},
        {"Hide1", "&Hide", "Hide the background image"}}},
      {"Tools1", "&Tools",
       {{"Visibility1", "&Visibility", "Toggle the Visibility tool", "Ctrl+1"},
        {"Position1", "&Size/Position", "Toggle the Size/Position tool", "Ctrl+2"}}},
      {"Help1", "&Help", {{"About1", "&About...", "Display the About Box"}}},
  };
  return table;
}

// The items that have a shortcut, in its portable text.
class MainMenuTest : public WindowTest {};

}  // namespace

TEST_F(MainMenuTest, ItemsStandInTheFormsOrderWithTheirCaptionsAndHints) {
  const QList<QAction*> top = window_->menuBar()->actions();
  // The sizes must agree before the loop, since both lists are then read with the same index. The
  // cast is there because Qt's sizes are signed and the vector's are not.
  ASSERT_EQ(top.size(), static_cast<qsizetype>(Table().size()));
  for (size_t m = 0; m < Table().size(); ++m) {
    const Menu& menu = Table()[m];
    SCOPED_TRACE(menu.name);
    EXPECT_EQ(top[m]->objectName(), QString::fromUtf8(menu.name));
    EXPECT_EQ(top[m]->text(), QString::fromUtf8(menu.caption));
    // Fatal, because the next line goes through this pointer.
    ASSERT_NE(top[m]->menu(), nullptr);
    const QList<QAction*> items = top[m]->menu()->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(menu.items.size()));
    for (size_t i = 0; i < menu.items.size(); ++i) {
      const Item& item = menu.items[i];
      // Added to the menu's trace, so a failure names both the menu and the item.
      SCOPED_TRACE(item.name);
      EXPECT_EQ(items[i]->objectName(), QString::fromUtf8(item.name));
      // Made into a std::string because comparing two char pointers would compare addresses, not
      // text. For a separator the caption and hint are skipped, while its name, shortcuts and
      // visibility are still checked.
      if (std::string(item.caption) == "-") {
        EXPECT_TRUE(items[i]->isSeparator());
      } else {
        EXPECT_EQ(items[i]->text(), QString::fromUtf8(item.caption));
        EXPECT_EQ(items[i]->statusTip(), QString::fromUtf8(item.hint));
      }
      // The list is joined with "; " in its own order, so "Ctrl+Shift+Z; Ctrl+Y" also fixes which
      // shortcut of Redo comes first. Portable text keeps the comparison the same on every
      // platform and in every language.
      EXPECT_EQ(QKeySequence::listToString(items[i]->shortcuts(), QKeySequence::PortableText),
                QString::fromUtf8(item.keys));
      // This is the action's own flag, which is true even though its menu is not open.
      EXPECT_TRUE(items[i]->isVisible());
    }
  }
}

TEST_F(MainMenuTest, AHighlightedItemsHintShowsInTheStatusBar) {
  // Activating the entry in the menu bar opens its menu, which the assertion confirms before an
  // item in it is highlighted.
  window_->menuBar()->setActiveAction(window_->File1->menuAction());
  ASSERT_TRUE(window_->File1->isVisible());
  window_->File1->setActiveAction(window_->Open1);
  EXPECT_EQ(window_->statusBar()->currentMessage(), QStringLiteral("Open an OBJ file to edit"));
  // Moving the highlight must replace the first hint, not leave it standing.
  window_->File1->setActiveAction(window_->Exit1);
  EXPECT_EQ(window_->statusBar()->currentMessage(), QStringLiteral("Exit Skeinwright"));
  // The popup is closed by hand so that it does not stay open after the test.
  window_->File1->hide();
}

TEST_F(MainMenuTest, OpeningTheFileMenuSetsTheEnabling) {
  // popup() returns at once, unlike exec(), so the checks run while the menu is open. It goes
  // through the real opening of the menu instead of calling the handler directly.
  window_->File1->popup(window_->mapToGlobal(QPoint(0, 0)));
  EXPECT_FALSE(window_->Save1->isEnabled());
  // The menu has to close before the next popup, because the enabling is set as it opens and a
  // menu left open would not be opened again.
  window_->File1->hide();
  Open(WriteFile(QStringLiteral("one.obj"), "v 0 0 0\nvt 0.5 0.5\ng G\nf 1/1\n"));
  window_->File1->popup(window_->mapToGlobal(QPoint(0, 0)));
  EXPECT_TRUE(window_->Save1->isEnabled());
  window_->File1->hide();
}
