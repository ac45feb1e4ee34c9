// The main menu, item for item as the form lists it, with the View menu
// after Edit. Captions carry the access keys, and the commands used most
// have shortcuts, which the menus show beside them. Hints go to the status
// bar while an item is highlighted (Qt's status tips, shown by QMainWindow).
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <initializer_list>

#include "mainwindow/tmform.h"

namespace {

// The menu and the action that stands for it in the bar get the same object name, so a lookup by
// name can find either, told apart by type. The bar owns the menu.
QMenu* AddMenu(QMenuBar* bar, const char* name, const char* caption) {
  QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
  menu->setObjectName(QString::fromUtf8(name));
  menu->menuAction()->setObjectName(QString::fromUtf8(name));
  return menu;
}

// The menu owns the item, which does nothing until bind connects it. Items appear in the order of
// these calls, so moving a call moves the item.
QAction* AddItem(QMenu* menu, const char* name, const char* caption, const char* hint) {
  QAction* item = menu->addAction(QString::fromUtf8(caption));
  item->setObjectName(QString::fromUtf8(name));
  item->setStatusTip(QString::fromUtf8(hint));
  return item;
}

// "Save &As..." -> "save as": the item's work, for messages.
QString ActivityOf(const QAction* item) {
  // text() returns a copy, so the caption on screen keeps its access key. "&Expand UV to Fit"
  // becomes "expand uv to fit"; dots are cut only as a trailing group of three.
  QString text = item->text().remove(QLatin1Char('&')).toLower();
  if (text.endsWith(QStringLiteral("..."))) text.chop(3);
  return text;
}

// Replaces whatever shortcuts the item had. The first key is the primary one, which the menu
// displays; further keys work without being displayed.
void SetKeys(QAction* item, std::initializer_list<QKeySequence> keys) { item->setShortcuts(QList<QKeySequence>(keys)); }

// A separator is an action too, so it can carry a name and be reached through the returned pointer
// like an item.
QAction* AddSeparator(QMenu* menu, const char* name) {
  QAction* item = menu->addSeparator();
  item->setObjectName(QString::fromUtf8(name));
  return item;
}

}  // namespace

// Builds the bar menu by menu, connecting items once they exist. Opening handlers use the members
// assigned here, as View1Click does with the piece items, so this has to run before a menu can
// open. It must run once: a second call would append another set of menus to the same bar.
void TSkeinview::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  // Connects an item to a member function without arguments. The inner lambda copies item and
  // handler, because both are parameters of bind and gone by the time the item is triggered. A
  // member must therefore already hold its item when bind is called; assigning it afterwards would
  // not reach the connection.
  const auto bind = [this](QAction* item, void (TSkeinview::*handler)()) {
    connect(item, &QAction::triggered, this, [this, item, handler] {
      // Nothing runs amid a drag: it is one step, which another change, a
      // deselect or a close in its middle would cut.
      if (Dragging && dragMoved_) {
        // Triggering has already moved the check mark of a toggle.
        if (item->isCheckable() && item->actionGroup() == nullptr) item->setChecked(!item->isChecked());
        // The command is dropped, not postponed. Flipping the mark back suits items that toggle
        // alone. In the exclusive piece group the old item has already lost its mark, so
        // unchecking the new one would leave none; View1Click sets those marks from the document
        // when the menu next opens.
        return;
      }
      // A press that has not yet changed the piece leaves dragMoved_ false, so commands still run
      // then. The caption is read at the moment of triggering, so the activity follows a caption
      // that was changed after the connection.
      Guarded([this, handler] { (this->*handler)(); }, ActivityOf(item));
    });
  };
  // aboutToShow comes before the menu appears, so what the handler enables or checks is in place
  // when the user sees it. There is no drag test here, and Guarded gets no activity. A shortcut
  // need not open the menu, so a command cannot count on this having just run.
  const auto bindOpening = [this](QMenu* menu, void (TSkeinview::*handler)()) {
    connect(menu, &QMenu::aboutToShow, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
  };

  File1 = AddMenu(bar, "File1", "&File");
  Open1 = AddItem(File1, "Open1", "&Open...", "Open an OBJ file to edit");
  Save1 = AddItem(File1, "Save1", "&Save", "Save your OBJ file");
  SaveAs1 = AddItem(File1, "SaveAs1", "Save &As...", "Save your OBJ under a new name");
  Close1 = AddItem(File1, "Close1", "&Close", "Close this OBJ file");
  N2 = AddSeparator(File1, "N2");
  InfuseMapping1 = AddItem(File1, "InfuseMapping1", "&Infuse Mapping...",
                           "Splice the UV mapping from this OBJ into another similar OBJ");
  SaveBMP1 = AddItem(File1, "SaveBMP1", "Save &Template...", "Save the wireframe UV map");
  N1 = AddSeparator(File1, "N1");
  Exit1 = AddItem(File1, "Exit1", "E&xit", "Exit Skeinwright");
  SetKeys(Open1, {QKeySequence(Qt::CTRL | Qt::Key_O)});
  SetKeys(Save1, {QKeySequence(Qt::CTRL | Qt::Key_S)});
  SetKeys(SaveAs1, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
  SetKeys(Close1, {QKeySequence(Qt::CTRL | Qt::Key_W)});
  SetKeys(SaveBMP1, {QKeySequence(Qt::CTRL | Qt::Key_T)});
  SetKeys(Exit1, {QKeySequence(Qt::CTRL | Qt::Key_Q)});
  bindOpening(File1, &TSkeinview::File1Click);
  bind(Open1, &TSkeinview::OpenButtonClick);
  bind(Save1, &TSkeinview::Save1Click);
  bind(SaveAs1, &TSkeinview::SaveAs1Click);
  bind(Close1, &TSkeinview::Close1Click);
  bind(InfuseMapping1, &TSkeinview::InfuseMapping1Click);
  bind(SaveBMP1, &TSkeinview::SaveBMP1Click);
  bind(Exit1, &TSkeinview::Exit1Click);

  Edit1 = AddMenu(bar, "Edit1", "&Edit");
  Undo1 = AddItem(Edit1, "Undo1", "&Undo", "Take back the last change to the UV map");
  Redo1 = AddItem(Edit1, "Redo1", "&Redo", "Make the change taken back again");
  N7 = AddSeparator(Edit1, "N7");
  Flip1 = AddItem(Edit1, "Flip1", "&Flip Left/Right",
                  "Flip the currently selected object, or the whole UV map, from left to right");
  Invert1 = AddItem(Edit1, "Invert1", "&Invert Up/Down",
                    "Invert the currently selected object, or the whole UV map, upside down");
  RotateRight1 = AddItem(
      Edit1, "RotateRight1", "&Rotate Right",
      "Rotate the currently selected object, or the whole UV map, 90 degrees to the right");
  RotateLeft1 = AddItem(
      Edit1, "RotateLeft1", "Rotate &Left",
      "Rotate the currently selected object, or the whole UV map, 90 degrees to the left");
  N6 = AddSeparator(Edit1, "N6");
  ShrinkBoth1 = AddItem(Edit1, "ShrinkBoth1", "Shrink in &Half",
                        "Shrink the currently selected object, or the whole UV map, in half");
  DoubleinSize1 = AddItem(Edit1, "DoubleinSize1", "&Double in Size",
                          "Double the currently selected object, or the whole UV map, in size");
  N4 = AddSeparator(Edit1, "N4");
  Tile1 = AddItem(Edit1, "Tile1", "&Tile",
                  "Lay out each piece in a tile pattern (use when pieces are overlapping)");
  Expand1 = AddItem(Edit1, "Expand1", "&Expand UV to Fit", "Make the entire UV map span from 0,0 to 1,1");
  SelectentireUV1 = AddItem(Edit1, "SelectentireUV1", "&Select Entire UV",
                            "Select the entire UV map for subsequent operation");
  SetKeys(Undo1, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
  // Ctrl+Shift+Z stands first and so is the key shown beside the item; Ctrl+Y does the same.
  SetKeys(Redo1, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  // Plain letters differ from their Ctrl combinations in the File menu: S shrinks while Ctrl+S
  // saves, and T tiles while Ctrl+T saves the template. Dropping a modifier by mistake changes the
  // map.
  SetKeys(Flip1, {QKeySequence(Qt::Key_H)});
  SetKeys(Invert1, {QKeySequence(Qt::Key_V)});
  SetKeys(RotateRight1, {QKeySequence(Qt::Key_R)});
  SetKeys(RotateLeft1, {QKeySequence(Qt::Key_L)});
  SetKeys(ShrinkBoth1, {QKeySequence(Qt::Key_S)});
  SetKeys(DoubleinSize1, {QKeySequence(Qt::Key_D)});
  SetKeys(Tile1, {QKeySequence(Qt::Key_T)});
  SetKeys(Expand1, {QKeySequence(Qt::Key_E)});
  // The entire UV is the state with no piece selected, so Escape serves as a deselect. Once a drag
  // has changed the piece, bind holds this back, and Escape does not cancel the drag.
  SetKeys(SelectentireUV1, {QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::Key_Escape)});
  bindOpening(Edit1, &TSkeinview::Edit1Click);
  bind(Undo1, &TSkeinview::Undo1Click);
  bind(Redo1, &TSkeinview::Redo1Click);
  bind(Flip1, &TSkeinview::Flip1Click);
  bind(Invert1, &TSkeinview::Invert1Click);
  bind(RotateRight1, &TSkeinview::RotateRight1Click);
  bind(RotateLeft1, &TSkeinview::RotateLeft1Click);
  bind(ShrinkBoth1, &TSkeinview::ShrinkBoth1Click);
  bind(DoubleinSize1, &TSkeinview::DoubleinSize1Click);
  bind(Tile1, &TSkeinview::Tile1Click);
  bind(Expand1, &TSkeinview::Expand1Click);
  bind(SelectentireUV1, &TSkeinview::SelectentireUV1Click);

  View1 = AddMenu(bar, "View1", "&View");
  FrameAll1 = AddItem(View1, "FrameAll1", "&Frame All", "Fit the whole UV map into the display area");
  FrameSelection1 = AddItem(View1, "FrameSelection1", "Frame &Selection",
                            "Fit the selected piece into the display area");
  ResetView1 = AddItem(View1, "ResetView1", "&Reset View", "Show the unit square over the display area");
  N8 = AddSeparator(View1, "N8");
  KeepSquare1 = AddItem(View1, "KeepSquare1", "Keep &Square",
                        "Keep U and V at the same scale, the unit square centred");
  UnitSquareBorder1 = AddItem(View1, "UnitSquareBorder1", "Unit Square &Border",
                              "Show the border of the unit square under the wireframe");
  FrameAll1->setShortcut(QKeySequence(Qt::Key_Home));
  FrameSelection1->setShortcut(QKeySequence(Qt::Key_F));
  ResetView1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  // Checkable has to come before the marks below, because a QAction counts as checked only when it
  // is checkable.
  KeepSquare1->setCheckable(true);
  UnitSquareBorder1->setCheckable(true);
  // The marks start from the window's own settings, so KeepSquare and UnitSquareBorder need their
  // values before the menus are built. setChecked emits toggled but not triggered, so no handler
  // runs because of it.
  KeepSquare1->setChecked(KeepSquare);
  UnitSquareBorder1->setChecked(UnitSquareBorder);
  bind(FrameAll1, &TSkeinview::FrameAll1Click);
  bind(FrameSelection1, &TSkeinview::FrameSelection1Click);
  bind(ResetView1, &TSkeinview::ResetView1Click);
  // Qt flips the mark before it emits triggered, so the handler finds the item already in its new
  // state.
  bind(KeepSquare1, &TSkeinview::KeepSquare1Click);
  bind(UnitSquareBorder1, &TSkeinview::UnitSquareBorder1Click);
  N9 = AddSeparator(View1, "N9");
  PiecesbyGroup1 = AddItem(View1, "PiecesbyGroup1", "Pieces by &Group", "Make each group (g) of the file a piece");
  PiecesbyObject1 = AddItem(View1, "PiecesbyObject1", "Pieces by &Object", "Make each object (o) of the file a piece");
  PiecesbyIsland1 = AddItem(View1, "PiecesbyIsland1", "Pieces by &Island",
                            "Make each UV island, faces joined through shared texture coordinates, a piece");
  // The group is exclusive by default, so checking one mode unchecks the others. Having a group is
  // also how bind tells these items from plain toggles. View1 owns it, so it lasts as long as the
  // menu.
  auto* pieceModes = new QActionGroup(View1);
  for (QAction* item : {PiecesbyGroup1, PiecesbyObject1, PiecesbyIsland1}) {
    item->setCheckable(true);
    pieceModes->addAction(item);
  }
  // View1Click greys the three modes while no document is open. The mode then counts as Auto,
  // which matches none of the items, so none is marked.
  bindOpening(View1, &TSkeinview::View1Click);
  // A click moves the radio mark before the file is read again. ReadPiecesAgain therefore calls
  // View1Click on its early returns too, which puts the mark back when the prompt about unsaved
  // changes stops it.
  bind(PiecesbyGroup1, &TSkeinview::PiecesbyGroup1Click);
  bind(PiecesbyObject1, &TSkeinview::PiecesbyObject1Click);
  bind(PiecesbyIsland1, &TSkeinview::PiecesbyIsland1Click);

  Background1 = AddMenu(bar, "Background1", "&Background");
  SizeWindow2 = AddItem(Background1, "SizeWindow2", "&Size Window...", "Enter a size for the display area");
  N5 = AddSeparator(Background1, "N5");
  DontStretch1 = AddItem(Background1, "DontStretch1", "&Don't Stretch",
                         "Fix the size of the display area to match the background image");
  Stretch1 = AddItem(Background1, "Stretch1", "Stretch Bitmap",
                     "Stretch the background area to fill the display area");
  StretchPreserve1 = AddItem(Background1, "StretchPreserve1", "Stretch, Preserve Aspect Ratio",
                             "Stretch the background, while preserving the original aspect ratio");
  N3 = AddSeparator(Background1, "N3");
  ImportBMP1 = AddItem(Background1, "ImportBMP1", "&Import Image...", "Import a background image");
  Remove1 = AddItem(Background1, "Remove1", "&Remove", "Remove the background image");
  Hide1 = AddItem(Background1, "Hide1", "&Hide", "Hide the background image");
  // These share no action group, so Qt does not keep the stretch modes exclusive: a click changes
  // the mark of that item alone. It also means bind flips the mark back when a click is refused
  // amid a drag.
  for (QAction* item : {DontStretch1, Stretch1, StretchPreserve1, Hide1}) item->setCheckable(true);
  bindOpening(Background1, &TSkeinview::Background1Click);
  bind(SizeWindow2, &TSkeinview::SizeWindow2Click);
  bind(DontStretch1, &TSkeinview::DontStretch1Click);
  bind(Stretch1, &TSkeinview::Stretch1Click);
  bind(StretchPreserve1, &TSkeinview::StretchPreserve1Click);
  bind(ImportBMP1, &TSkeinview::ImportBMP1Click);
  bind(Remove1, &TSkeinview::Remove1Click);
  bind(Hide1, &TSkeinview::Hide1Click);

  Tools1 = AddMenu(bar, "Tools1", "&Tools");
  Visibility1 = AddItem(Tools1, "Visibility1", "&Visibility", "Toggle the Visibility tool");
  Position1 = AddItem(Tools1, "Position1", "&Size/Position", "Toggle the Size/Position tool");
  // Both tools start unchecked, as no mark is set here.
  Visibility1->setCheckable(true);
  Position1->setCheckable(true);
  SetKeys(Visibility1, {QKeySequence(Qt::CTRL | Qt::Key_1)});
  SetKeys(Position1, {QKeySequence(Qt::CTRL | Qt::Key_2)});
  bindOpening(Tools1, &TSkeinview::Tools1Click);
  bind(Visibility1, &TSkeinview::Visibility1Click);
  bind(Position1, &TSkeinview::Position1Click);

  Help1 = AddMenu(bar, "Help1", "&Help");
  About1 = AddItem(Help1, "About1", "&About...", "Display the About Box");
  // Help has no opening handler; its one item carries no mark.
  bind(About1, &TSkeinview::About1Click);
}
