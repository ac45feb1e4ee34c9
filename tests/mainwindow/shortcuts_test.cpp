// The keyboard: each shortcut does what its menu item does, also before any
// menu has been opened, and does nothing while there is no document.
#include <QAction>
#include <QTest>

#include <bit>
#include <cstdint>
#include <vector>

#include "document/objfile.h"
#include "tools/lpform.h"
#include "tools/posdlg.h"
#include "windowfixture.h"

namespace {

using Kind = ScriptedPrompts::Kind;

class ShortcutsTest : public WindowTest {
 protected:
  // Flattens the first face of each group, U then V for each corner, so a face of four corners
  // adds eight entries. The doubles are kept as bit patterns, which makes the comparisons exact:
  // even 0.0 and -0.0 count as different. A document must be open, since the pointer is
  // dereferenced unchecked.
  std::vector<uint64_t> Values() const {
    std::vector<uint64_t> out;
    const OBJFile& doc = *window_->Document;
    for (size_t g = 0; g < doc.GroupCount(); ++g) {
      const OBJFace face = doc.Group(g).Face(0);
      for (size_t i = 0; i < face.UVCount(); ++i) {
        out.push_back(std::bit_cast<uint64_t>(face.UV(i).U));
        out.push_back(std::bit_cast<uint64_t>(face.UV(i).V));
      }
    }
    return out;
  }
  // Goes through the window's key handling instead of calling a handler, so the shortcut's binding
  // is tested too.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window_.get(), static_cast<Qt::Key>(key), modifiers);
  }
};

struct EditKey {
  int key;
  void (TSkeinview::*command)();
};

}  // namespace

TEST_F(ShortcutsTest, EachEditKeyDoesWhatItsItemDoes) {
  const EditKey cases[] = {
      {Qt::Key_H, &TSkeinview::Flip1Click},        {Qt::Key_V, &TSkeinview::Invert1Click},
      {Qt::Key_R, &TSkeinview::RotateRight1Click}, {Qt::Key_L, &TSkeinview::RotateLeft1Click},
      {Qt::Key_S, &TSkeinview::ShrinkBoth1Click},  {Qt::Key_D, &TSkeinview::DoubleinSize1Click},
      {Qt::Key_E, &TSkeinview::Expand1Click},      {Qt::Key_T, &TSkeinview::Tile1Click},
  };
  // Opened without a menu ever shown: the keys must already be live.
  OpenThreePieces();
  window_->SelectGroup("A");
  for (const EditKey& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    const std::vector<uint64_t> before = Values();
    Key(c.key);
    const std::vector<uint64_t> byKey = Values();
    // Without this, a key and a handler that both did nothing would pass the comparison below.
    EXPECT_NE(byKey, before);
    // The handler must start from the same values as the key did, or the two results could not be
    // compared. Its own edit is not undone: the next case starts from there, which is why the
    // values are read anew each time round.
    window_->Undo1Click();
    ASSERT_EQ(Values(), before);
    (window_.get()->*c.command)();
    EXPECT_EQ(Values(), byKey);
  }
}

TEST_F(ShortcutsTest, ControlAAndEscapeSelectTheEntireUV) {
  OpenThreePieces();
  for (auto [key, modifiers] : {std::pair{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Escape, Qt::NoModifier}}) {
    // Selected again for each key, so the second cannot pass on what the first one did.
    window_->SelectGroup("B");
    ASSERT_EQ(SelectedName(), "B");
    Key(key, modifiers);
    EXPECT_EQ(SelectedName(), "(entire UV)");
  }
}

TEST_F(ShortcutsTest, FileKeysOpenSaveAndClose) {
  const QString path = WriteFile(QStringLiteral("three.obj"), kThreePieces);
  prompts_.QueueOpenFile(path);
  Key(Qt::Key_O, Qt::ControlModifier);
  ASSERT_NE(window_->Document, nullptr);
  // An edit, so that the saved file differs from the text it was opened from.
  Key(Qt::Key_H);
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(window_->Modified);
  EXPECT_NE(ReadFile(path), kThreePieces);
  prompts_.QueueSaveFile(std::nullopt);
  Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  // The one call is the cancelled Save As; plain Ctrl+S asked for no name.
  EXPECT_EQ(prompts_.CallsOf(Kind::SaveFile).size(), 1u);
  Key(Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(window_->Document, nullptr);
  Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(ShortcutsTest, ToolKeysToggleTheTools) {
  OpenThreePieces();
  Key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_TRUE(visibility_->isVisible());
  // The tool just shown may have become the active window, and Qt matches a window's shortcuts
  // only while that window is active.
  window_->activateWindow();
  Key(Qt::Key_2, Qt::ControlModifier);
  EXPECT_TRUE(position_->isVisible());
}

TEST_F(ShortcutsTest, WithoutADocumentTheDocumentKeysDoNothing) {
  // Opening first means the keys have been live and must go dead again on closing.
  OpenThreePieces();
  window_->Close1Click();
  for (int key : {int(Qt::Key_H), int(Qt::Key_T), int(Qt::Key_Escape)}) Key(key);
  Key(Qt::Key_Z, Qt::ControlModifier);
  Key(Qt::Key_S, Qt::ControlModifier);
  Key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(window_->Document, nullptr);
  EXPECT_FALSE(visibility_->isVisible());
  // Ctrl+S must neither ask for a file name nor report an error.
  EXPECT_TRUE(prompts_.Calls().empty());
}
