// The two tool windows from the main window's side: created hidden, hidden by
// every Open and Close, and the Tools menu's enabling and check marks.
#include <QAction>
#include <QApplication>

#include "tools/lpform.h"
#include "tools/posdlg.h"
#include "windowfixture.h"

namespace {

class ToolWindowsTest : public WindowTest {
 protected:
  // The Tools menu as it shows when opened: (enabled, checked) of both items.
  std::pair<std::pair<bool, bool>, std::pair<bool, bool>> Menu() {
    window_->Tools1Click();
    return {{window_->Visibility1->isEnabled(), window_->Visibility1->isChecked()},
            {window_->Position1->isEnabled(), window_->Position1->isChecked()}};
  }
  void ShowBoth() {
    for (QAction* item : {window_->Visibility1, window_->Position1}) {
      window_->Tools1Click();
      item->trigger();
    }
    QApplication::processEvents();
    ASSERT_TRUE(visibility_->isVisible());
    ASSERT_TRUE(position_->isVisible());
  }
};

using Items = std::pair<std::pair<bool, bool>, std::pair<bool, bool>>;

}  // namespace

TEST_F(ToolWindowsTest, StartHiddenAndDisabled) {
  EXPECT_FALSE(visibility_->isVisible());
  EXPECT_FALSE(position_->isVisible());
  EXPECT_EQ(Menu(), (Items{{false, false}, {false, false}}));
}

TEST_F(ToolWindowsTest, EveryOpenAndCloseHidesBoth) {
  OpenThreePieces();
  EXPECT_EQ(Menu(), (Items{{true, false}, {true, false}}));
  ShowBoth();
  EXPECT_EQ(Menu(), (Items{{true, true}, {true, true}}));

  // Open again, also of a file that fails to load.
  OpenThreePieces();
  EXPECT_FALSE(visibility_->isVisible());
  EXPECT_FALSE(position_->isVisible());
  EXPECT_EQ(Menu(), (Items{{true, false}, {true, false}}));
  ShowBoth();
  Open(TempPath(QStringLiteral("missing.obj")));
  EXPECT_FALSE(visibility_->isVisible());
  EXPECT_FALSE(position_->isVisible());
  EXPECT_EQ(Menu(), (Items{{false, false}, {false, false}}));

  OpenThreePieces();
  ShowBoth();
  window_->Close1Click();
  EXPECT_FALSE(visibility_->isVisible());
  EXPECT_FALSE(position_->isVisible());
  EXPECT_EQ(Menu(), (Items{{false, false}, {false, false}}));
}

TEST_F(ToolWindowsTest, TheMenuItemsToggleTheTools) {
  OpenThreePieces();
  ShowBoth();
  for (QAction* item : {window_->Visibility1, window_->Position1}) {
    window_->Tools1Click();
    item->trigger();
  }
  EXPECT_FALSE(visibility_->isVisible());
  EXPECT_FALSE(position_->isVisible());
  EXPECT_EQ(Menu(), (Items{{true, false}, {true, false}}));
}
