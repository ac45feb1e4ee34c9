/*
 * Drives the visibility window with mouse clicks, keys and direct calls, and compares three
 * records of the result: the check marks of its rows, the Visible flags of a loaded document's
 * groups and the calls that TestHost notes down. FillFromDocument ties rows to groups by adding
 * them in the same order. Filling, checking or selecting rows from code is expected to leave the
 * host's call list empty, so a test may set a group's flag and its row by hand and still see just
 * the calls of the user action that follows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QListView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "testhost.h"
#include "tools/lpform.h"

namespace {

using Calls = std::vector<std::string>;

class VisibilityFormTest : public testing::Test {
 protected:
  // Rows as the main window fills them after an open.
  void FillFromDocument() {
    host.document = &fixture.Document();
    // A failed ASSERT leaves this helper but not the test that called it, whose body still runs
    // on.
    ASSERT_EQ(fixture.Document().GroupCount(), 3u);
    for (size_t i = 0; i < fixture.Document().GroupCount(); ++i) {
      const OBJGroup& group = fixture.Document().Group(i);
      form.AddRow(group.Name, group.Visible);
    }
    form.show();
    // Click points are taken from the list's layout, so the window has to be on screen before a
    // test aims at a row.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  std::vector<bool> Rows() const {
    std::vector<bool> rows;
    for (int row = 0; row < form.RowCount(); ++row) rows.push_back(form.RowChecked(row));
    return rows;
  }

  std::vector<bool> Flags() {
    std::vector<bool> flags;
    for (size_t i = 0; i < fixture.Document().GroupCount(); ++i) {
      flags.push_back(fixture.Document().Group(i).Visible);
    }
    return flags;
  }

  // Centre of the row's check box, as the list's style lays it out.
  QPoint CheckBoxCentre(int row) const {
    const QModelIndex index = form.list->model()->index(row, 0);
    QStyleOptionViewItem option;
    option.initFrom(form.list->viewport());
    // The row's rectangle is in viewport coordinates, so the centre returned is too, and clicks
    // must go to the viewport rather than the list.
    option.rect = form.list->visualRect(index);
    // The style leaves room for the box only when the option says that there is one.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
    option.checkState = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    option.widget = form.list;
    return form.list->style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, form.list)
        .center();
  }

  // A point on the row's text, well right of its check box.
  QPoint TextPoint(int row) const {
    const QRect rect = form.list->visualRect(form.list->model()->index(row, 0));
    return QPoint(CheckBoxCentre(row).x() + 30, rect.center().y());
  }

  void ClickCheckBox(int row) {
    QTest::mouseClick(form.list->viewport(), Qt::LeftButton, {}, CheckBoxCentre(row));
  }

  // Built in this order and destroyed in reverse: the form calls the host and the host points into
  // the document, so each must outlive what uses it.
  Fixture fixture;
  TestHost host;
  TVisibilityForm form{host};
};

TEST_F(VisibilityFormTest, WindowHasTheToolControls) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Visibility"));
  EXPECT_TRUE(form.windowFlags() & Qt::Tool);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.ToolBar1->parentWidget(), &form);
  const std::vector<std::pair<QToolButton*, QString>> buttons = {
      {form.AllButton, QStringLiteral("All")},
      {form.NoneButton, QStringLiteral("None")},
      {form.InvertButton, QStringLiteral("Invert")}};
  for (const auto& [button, caption] : buttons) {
    EXPECT_EQ(button->text(), caption);
    EXPECT_TRUE(button->autoRaise()) << caption.toStdString();
    EXPECT_EQ(button->parentWidget(), form.ToolBar1);
  }
  EXPECT_EQ(form.list->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(VisibilityFormTest, RowsKeepTheRawNameBytesAndRunNoHandler) {
  // A hex escape runs on over any hex digits after it. The n here is not one, so both escapes end
  // where they should; a letter from a to f would be swallowed.
  const std::string utf8 = "Gr\xc3\xbcn";    // "Grün"
  const std::string latin1 = "Gr\xfcn";      // not UTF-8
  form.AddRow(utf8, true);
  form.AddRow(latin1, false);
  ASSERT_EQ(form.RowCount(), 2);
  EXPECT_EQ(form.list->model()->index(0, 0).data().toString(), QString::fromUtf8("Gr\xc3\xbcn"));
  EXPECT_EQ(form.RowName(0), utf8);
  // This byte alone is not valid UTF-8 and would not survive a trip through the displayed text, so
  // an equal result means that the row holds the raw name apart from it.
  EXPECT_EQ(form.RowName(1), latin1);
  EXPECT_EQ(Rows(), (std::vector<bool>{true, false}));

  form.SetRowChecked(0, false);
  form.SetRowChecked(1, true);
  form.SetRowChecked(7, true);  // no such row
  EXPECT_EQ(Rows(), (std::vector<bool>{false, true}));
  form.SelectRow(latin1);
  EXPECT_EQ(form.SelectedRow(), 1);
  form.ClearRows();
  EXPECT_EQ(form.RowCount(), 0);
  EXPECT_EQ(host.calls, Calls{});
}

TEST_F(VisibilityFormTest, SelectRowFoldsCaseAndFindsNoRowForEmptyOrUnknownNames) {
  FillFromDocument();
  struct Case {
    const char* name;
    int row;
  };
  // Each name is looked up while the row found before it is still chosen. The empty name follows
  // row 2 and Middle follows row 1, so -1 shows that the old choice is cleared and not merely
  // kept. Lef shows that the beginning of a name is no match.
  for (const Case& c : {Case{"right", 1}, Case{"LEFT", 0}, Case{"Bare", 2}, Case{"", -1},
                        Case{"Right", 1}, Case{"Middle", -1}, Case{"Lef", -1}}) {
    form.SelectRow(c.name);
    EXPECT_EQ(form.SelectedRow(), c.row) << c.name;
    EXPECT_EQ(form.list->currentIndex().row(), c.row) << c.name;
  }
  EXPECT_EQ(host.calls, Calls{});
}

TEST_F(VisibilityFormTest, ChoosingARowSelectsItsGroupEvenWhenHidden) {
  FillFromDocument();
  // Setting the flag changes no row and checking the row tells the host nothing, so both are set
  // by hand to agree.
  fixture.Group("Right").Visible = false;
  form.SetRowChecked(1, false);

  QTest::mouseClick(form.list->viewport(), Qt::LeftButton, {}, TextPoint(1));
  EXPECT_EQ(host.calls, Calls{"SelectGroup(Right)"});
  EXPECT_EQ(host.selection, &fixture.Group("Right"));
  EXPECT_FALSE(fixture.Group("Right").Visible);
  EXPECT_EQ(Rows(), (std::vector<bool>{true, false, true}));

  // The arrow keys choose rows too.
  form.list->setFocus();
  QTest::keyClick(form.list, Qt::Key_Down);
  EXPECT_EQ(host.calls, (Calls{"SelectGroup(Right)", "SelectGroup(Bare)"}));
  EXPECT_EQ(host.selection, &fixture.Group("Bare"));
}

TEST_F(VisibilityFormTest, UncheckingAnUnselectedRowSelectsThenHidesItsGroup) {
  FillFromDocument();
  // SelectRow does not tell the host, so the host is given the same selection separately, and its
  // note of that is cleared before the click.
  form.SelectRow("Left");
  host.SelectGroup("Left");
  host.calls.clear();

  ClickCheckBox(1);
  EXPECT_EQ(host.calls, (Calls{"SelectGroup(Right)", "SetGroupVisible(Right,0)"}));
  EXPECT_EQ(host.selection, &fixture.Group("Right"));
  EXPECT_FALSE(fixture.Group("Right").Visible);
  EXPECT_EQ(form.SelectedRow(), 1);
  EXPECT_EQ(Rows(), (std::vector<bool>{true, false, true}));
  // Selecting counts no render in TestHost; the one here comes from the changed flag.
  EXPECT_EQ(host.renders, 1);

  // Checking it again shows it; the selection stays.
  ClickCheckBox(1);
  EXPECT_EQ(host.calls.back(), "SetGroupVisible(Right,1)");
  EXPECT_TRUE(fixture.Group("Right").Visible);
  EXPECT_EQ(host.selection, &fixture.Group("Right"));
}

TEST_F(VisibilityFormTest, SpaceBarTogglesTheSelectedRow) {
  FillFromDocument();
  QTest::mouseClick(form.list->viewport(), Qt::LeftButton, {}, TextPoint(0));
  host.calls.clear();
  QTest::keyClick(form.list, Qt::Key_Space);
  // Left is already selected, yet toggling its row selects it once more before hiding it.
  EXPECT_EQ(host.calls, (Calls{"SelectGroup(Left)", "SetGroupVisible(Left,0)"}));
  EXPECT_FALSE(fixture.Group("Left").Visible);
  EXPECT_FALSE(form.RowChecked(0));
}

TEST_F(VisibilityFormTest, ButtonsChangeTheFlagsFirstThenTheRowsWithOneRenderEach) {
  FillFromDocument();
  fixture.Group("Bare").Visible = false;
  form.SetRowChecked(2, false);
  std::vector<std::vector<bool>> rowsWhenFlagsChanged;
  // TestHost runs this hook before it changes a flag, so the snapshot holds the rows as they are
  // when the form asks, which shows whether the form updates them too early.
  host.onSetGroupsVisible = [&] { rowsWhenFlagsChanged.push_back(Rows()); };

  const std::vector<bool> before = Rows();
  QTest::mouseClick(form.InvertButton, Qt::LeftButton);
  // The rows start as true, true, false, so one Invert gives false, false, true and the second
  // brings back the start.
  EXPECT_EQ(Flags(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Rows(), Flags());
  form.InvertButtonClick();
  EXPECT_EQ(Flags(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(host.renders, 2);

  QTest::mouseClick(form.AllButton, Qt::LeftButton);
  EXPECT_EQ(Flags(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(Rows(), Flags());
  QTest::mouseClick(form.NoneButton, Qt::LeftButton);
  EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(Rows(), Flags());
  EXPECT_EQ(host.renders, 4);

  // Each press found the rows still as they were before it.
  EXPECT_EQ(rowsWhenFlagsChanged,
            (std::vector<std::vector<bool>>{before,
                                            {false, false, true},
                                            before,
                                            {true, true, true}}));
  EXPECT_EQ(host.calls, (Calls{"SetGroupsVisible(2)", "SetGroupsVisible(2)",
                               "SetGroupsVisible(1)", "SetGroupsVisible(0)"}));
}

TEST_F(VisibilityFormTest, AllWhenEverythingIsShownRendersOnceAndChangesNoRow) {
  FillFromDocument();
  form.AllButtonClick();
  // TestHost renders for a change of the whole set even when no flag differs, unlike for a single
  // group.
  EXPECT_EQ(host.renders, 1);
  EXPECT_EQ(Rows(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(host.calls, Calls{"SetGroupsVisible(1)"});
}

TEST_F(VisibilityFormTest, ButtonsWithoutRowsOnlyAskTheHost) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::mouseClick(form.AllButton, Qt::LeftButton);
  QTest::mouseClick(form.NoneButton, Qt::LeftButton);
  QTest::mouseClick(form.InvertButton, Qt::LeftButton);
  EXPECT_EQ(form.RowCount(), 0);
  // The host was given no document, so it notes the call and returns before it counts a render.
  EXPECT_EQ(host.renders, 0);
  EXPECT_EQ(host.calls, (Calls{"SetGroupsVisible(1)", "SetGroupsVisible(0)",
                               "SetGroupsVisible(2)"}));
}

TEST_F(VisibilityFormTest, CloseBoxHidesAndKeepsTheRows) {
  FillFromDocument();
  form.SelectRow("Right");
  EXPECT_TRUE(form.close());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.RowCount(), 3);
  EXPECT_EQ(form.SelectedRow(), 1);
  form.show();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(host.calls, Calls{});
}

TEST_F(VisibilityFormTest, RowsShowTheWholeNameAsATooltipAndTheWindowWidensToFit) {
  const std::string shortName = "mesh1";
  const std::string longName = "mesh1.002_mesh1.002_mesh1.002_mesh1.002 1";
  const QFontMetrics metrics(form.list->font());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const int before = form.width();
  form.AddRow(shortName, true);
  EXPECT_EQ(form.width(), before) << "a short name fits as it is";
  form.AddRows({longName, "b"}, true);
  // The short name is row 0 and AddRows appended two more, so the long name is row 1; the huge one
  // added later becomes row 3.
  const QModelIndex row = form.list->model()->index(1, 0);
  EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), QString::fromStdString(longName));
  EXPECT_GT(form.width(), before);
  // The whole row, check box and text, is inside the list's viewport.
  EXPECT_LE(form.list->visualRect(row).left() + metrics.horizontalAdvance(QString::fromStdString(longName)),
            form.list->viewport()->width());

  // A very long name widens the window to the limit only; the tooltip has it all.
  const std::string huge(300, 'x');
  form.AddRow(huge, true);
  EXPECT_EQ(form.width(), TVisibilityForm::kMaxAutoWidth);
  EXPECT_EQ(form.list->model()->index(3, 0).data(Qt::ToolTipRole).toString().size(), 300);
  // The user may still make it narrower or wider.
  form.resize(200, 300);
  EXPECT_EQ(form.width(), 200);
  form.resize(700, 300);
  EXPECT_EQ(form.width(), 700);
  EXPECT_EQ(host.calls, Calls{});
}

TEST_F(VisibilityFormTest, ManyRowsFillFindAndToggleTogether) {
  std::vector<std::string> names;
  for (int i = 0; i < 50000; ++i) names.push_back("island " + std::to_string(i + 1));
  form.AddRows(names, true);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_EQ(form.RowCount(), 50000);
  form.SelectRow("ISLAND 49999");
  // Row i holds the name numbered i + 1, so island 49999 is row 49998.
  EXPECT_EQ(form.SelectedRow(), 49998);
  form.InvertButtonClick();
  // Without a document the host changes nothing, so it is the form itself that flips the rows.
  EXPECT_FALSE(form.RowChecked(0));
  EXPECT_FALSE(form.RowChecked(49999));
  form.SetRowChecked(49999, true);
  EXPECT_TRUE(form.RowChecked(49999));
  EXPECT_EQ(host.calls, Calls{"SetGroupsVisible(2)"});
}

}  // namespace
