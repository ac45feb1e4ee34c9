/*
 * Exercises the size and position window: the text in its four edits, the four Bound members
 * behind them, and the conversions between UV and pixels and between right/bottom and
 * width/height. Form and TestHost work as a pair. RefreshPositionTool hands the bounds of the
 * selection or the whole map to ShowBounds, which fills the edits; Apply turns the edits into two
 * UV corners in the members, and the host then fits the selection or the map to them. The last two
 * tests check the number formatting by itself, without a window.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <cstdio>

#include "testhost.h"
#include "tools/boundtext.h"
#include "tools/posdlg.h"
#include "tools/radiogroup.h"

namespace {

using Texts = std::vector<QString>;
using Calls = std::vector<std::string>;

// U scales by 400 and V by 300, so the box 0.25, 0.1, 0.75, 0.4 used below is 100, 30, 300, 120 in
// pixels.
constexpr PixelRect kDisplay{0, 0, 400, 300};

class PositionFormTest : public testing::Test {
 protected:
  PositionFormTest() {
    // The form calls the host and the host reaches back through this pointer, both to refresh the
    // edits and to read the box that Apply leaves in the members.
    host.position = &form;
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  Texts Edits() const {
    return {form.LeftEdit->text(), form.TopEdit->text(), form.RightEdit->text(),
            form.BottomEdit->text()};
  }
  Texts Labels() const { return {form.RightLabel->text(), form.BottomLabel->text()}; }
  std::vector<double> Members() const {
    return {form.BoundLeft, form.BoundTop, form.BoundRight, form.BoundBottom};
  }

  void Type(const QString& left, const QString& top, const QString& right, const QString& bottom) {
    form.LeftEdit->setText(left);
    form.TopEdit->setText(top);
    form.RightEdit->setText(right);
    form.BottomEdit->setText(bottom);
  }

  // Choosing a radio item with the pointer, as the user does.
  static void Choose(RadioGroup* group, int item) {
    QTest::mouseClick(group->Item(item), Qt::LeftButton);
    ASSERT_EQ(group->ItemIndex(), item);
  }

  void UseDocument(const char* selected) {
    host.document = &fixture.Document();
    host.selection = selected != nullptr ? &fixture.Group(selected) : nullptr;
  }

  Fixture fixture;
  TestHost host;
  TPositionForm form{host};
};

TEST_F(PositionFormTest, WindowHasTheToolControls) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Set Size/Position"));
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  // Equal limits are what fix the window's size; the numbers below are lower bounds, so a larger
  // fixed size passes too.
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_GE(form.width(), 277);
  EXPECT_GE(form.height(), 135);
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Left:"));
  EXPECT_EQ(form.Label2->text(), QStringLiteral("Top:"));
  EXPECT_EQ(Labels(), (Texts{QStringLiteral("Right:"), QStringLiteral("Bottom:")}));
  EXPECT_EQ(Edits(), (Texts{QStringLiteral("LeftEdit"), QStringLiteral("TopEdit"),
                            QStringLiteral("RightEdit"), QStringLiteral("BottomEdit")}));
  EXPECT_EQ(form.UnitsGroup->title(), QStringLiteral("Select units"));
  EXPECT_EQ(form.UnitsGroup->Item(0)->text(), QStringLiteral("UV Coords"));
  EXPECT_EQ(form.UnitsGroup->Item(1)->text(), QStringLiteral("Pixels"));
  EXPECT_EQ(form.UnitsGroup->ItemIndex(), 0);
  EXPECT_EQ(form.TypeGroup->title(), QStringLiteral("Select mode"));
  EXPECT_EQ(form.TypeGroup->Item(0)->text(), QStringLiteral("Width/Height"));
  EXPECT_EQ(form.TypeGroup->Item(1)->text(), QStringLiteral("Right/Bottom"));
  EXPECT_EQ(form.TypeGroup->ItemIndex(), 1);
  EXPECT_TRUE(form.TypeGroup->Item(1)->isChecked());
  EXPECT_EQ(form.ApplyButton->text(), QStringLiteral("&Apply"));
  EXPECT_TRUE(form.ApplyButton->isDefault());
}

TEST_F(PositionFormTest, ShowBoundsInEveryUnitAndMode) {
  struct Case {
    int units;
    int mode;
    Texts edits;
    Texts labels;
  };
  const Texts rightBottom{QStringLiteral("Right:"), QStringLiteral("Bottom:")};
  const Texts widthHeight{QStringLiteral("Width:"), QStringLiteral("Height:")};
  // The same box four ways: its size is 0.75 - 0.25 = 0.5 by 0.4 - 0.1 = 0.3, or in pixels 300 -
  // 100 = 200 by 120 - 30 = 90.
  const Case cases[] = {
      {TPositionForm::kUVCoords, TPositionForm::kRightBottom,
       {"0.250000", "0.100000", "0.750000", "0.400000"}, rightBottom},
      {TPositionForm::kUVCoords, TPositionForm::kWidthHeight,
       {"0.250000", "0.100000", "0.500000", "0.300000"}, widthHeight},
      {TPositionForm::kPixels, TPositionForm::kRightBottom, {"100", "30", "300", "120"},
       rightBottom},
      {TPositionForm::kPixels, TPositionForm::kWidthHeight, {"100", "30", "200", "90"},
       widthHeight},
  };
  for (const Case& c : cases) {
    form.UnitsGroup->SetItemIndex(c.units);
    form.TypeGroup->SetItemIndex(c.mode);
    form.ShowBounds(kDisplay, 0.25, 0.1, 0.75, 0.4);
    EXPECT_EQ(Edits(), c.edits) << c.units << c.mode;
    EXPECT_EQ(Labels(), c.labels) << c.units << c.mode;
  }
  EXPECT_EQ(host.calls, Calls{});
}

TEST_F(PositionFormTest, UnitChangesGoThroughTheRoundedPixels) {
  form.ShowBounds(kDisplay, 0.123456, 0.1, 0.75, 0.4);
  Choose(form.UnitsGroup, TPositionForm::kPixels);
  EXPECT_EQ(form.LeftEdit->text(), QStringLiteral("49"));
  EXPECT_DOUBLE_EQ(form.BoundLeft, 0.123456 * 400);
  Choose(form.UnitsGroup, TPositionForm::kUVCoords);
  // Going back reads the edit, not the member: 0.123456 * 400 = 49.3824 was shown as 49, and 49 /
  // 400 = 0.1225. The right edge sits on a whole pixel, 300, and comes back as it was.
  EXPECT_EQ(form.LeftEdit->text(), QStringLiteral("0.122500"));
  EXPECT_EQ(form.RightEdit->text(), QStringLiteral("0.750000"));

  // ShowBounds itself keeps the unrounded pixel value behind the edit.
  form.ShowBounds(kDisplay, 0.123456, 0.1, 0.75, 0.4);
  Choose(form.UnitsGroup, TPositionForm::kPixels);
  form.ShowBounds(kDisplay, 0.123456, 0.1, 0.75, 0.4);
  EXPECT_EQ(form.LeftEdit->text(), QStringLiteral("49"));
  EXPECT_DOUBLE_EQ(form.BoundLeft, 49.3824);
  // A click on the item already chosen converts nothing.
  form.LeftEdit->setText(QStringLiteral("typed"));
  QTest::mouseClick(form.UnitsGroup->Item(TPositionForm::kPixels), Qt::LeftButton);
  EXPECT_EQ(form.LeftEdit->text(), QStringLiteral("typed"));
}

TEST_F(PositionFormTest, ModeChangeReadsOnlyRightAndBottom) {
  form.ShowBounds(kDisplay, 0.25, 0.1, 0.75, 0.4);
  Type(QStringLiteral("0.9"), QStringLiteral("0.8"), QStringLiteral("0.7"), QStringLiteral("0.6"));
  // The typed 0.9 and 0.8 are dropped, because left and top come from the members. The width is
  // 0.7 - 0.25 = 0.45 and the height 0.6 - 0.1 = 0.5; changing back adds them on again and gives
  // 0.7 and 0.6.
  Choose(form.TypeGroup, TPositionForm::kWidthHeight);
  EXPECT_EQ(Edits(), (Texts{"0.250000", "0.100000", "0.450000", "0.500000"}));
  EXPECT_EQ(Labels(), (Texts{"Width:", "Height:"}));
  Choose(form.TypeGroup, TPositionForm::kRightBottom);
  EXPECT_EQ(Edits(), (Texts{"0.250000", "0.100000", "0.700000", "0.600000"}));
  EXPECT_EQ(Labels(), (Texts{"Right:", "Bottom:"}));
  EXPECT_EQ(host.calls, Calls{});
}

TEST_F(PositionFormTest, ApplyInWidthHeightFitsTheSelection) {
  UseDocument("Right");
  form.TypeGroup->SetItemIndex(TPositionForm::kWidthHeight);
  host.RefreshPositionTool(kDisplay);
  EXPECT_EQ(Edits(), (Texts{"0.500000", "0.500000", "0.400000", "0.400000"}));

  // The right edge becomes 0.25 + 0.5 = 0.75 and the bottom 0.1 + 0.3 = 0.4. The members are
  // compared exactly below, so other numbers may need a tolerance.
  Type(QStringLiteral("0.25"), QStringLiteral("0.1"), QStringLiteral("0.5"), QStringLiteral("0.3"));
  QTest::mouseClick(form.ApplyButton, Qt::LeftButton);
  EXPECT_EQ(host.calls, Calls{"ApplyPositionTool"});
  // The members hold the applied box as two UV corners; the edits keep the text.
  EXPECT_EQ(Members(), (std::vector<double>{0.25, 0.1, 0.75, 0.4}));
  EXPECT_EQ(Edits(), (Texts{"0.25", "0.1", "0.5", "0.3"}));
  const UVBounds b = fixture.Group("Right").GetBounds();
  EXPECT_DOUBLE_EQ(b.MinU, 0.25);
  EXPECT_DOUBLE_EQ(b.MaxU, 0.75);
  EXPECT_DOUBLE_EQ(b.MinV, 0.1);
  EXPECT_DOUBLE_EQ(b.MaxV, 0.4);
  EXPECT_TRUE(host.modified);
}

TEST_F(PositionFormTest, ApplyInPixelsConvertsBackToUV) {
  form.UnitsGroup->SetItemIndex(TPositionForm::kPixels);
  form.ShowBounds(kDisplay, 0, 0, 1, 1);
  Type(QStringLiteral("100"), QStringLiteral("30"), QStringLiteral("300"), QStringLiteral("120"));
  form.ApplyButtonClick();
  EXPECT_EQ(Members(), (std::vector<double>{0.25, 0.1, 0.75, 0.4}));

  form.TypeGroup->SetItemIndex(TPositionForm::kWidthHeight);
  Type(QStringLiteral("100"), QStringLiteral("30"), QStringLiteral("200"), QStringLiteral("90"));
  form.ApplyButtonClick();
  EXPECT_EQ(Members(), (std::vector<double>{0.25, 0.1, 0.75, 0.4}));
  EXPECT_EQ(host.calls, (Calls{"ApplyPositionTool", "ApplyPositionTool"}));
}

TEST_F(PositionFormTest, ReversedBoxMirrorsTheSelection) {
  UseDocument("Left");
  host.RefreshPositionTool(kDisplay);
  // The box was 0.25 to 0.75 in U. With left beyond right, what lay at its low edge goes to 0.6
  // and what lay at its high edge to 0.2.
  form.LeftEdit->setText(QStringLiteral("0.6"));
  form.RightEdit->setText(QStringLiteral("0.2"));
  form.ApplyButtonClick();

  OBJGroup& left = fixture.Group("Left");
  const UVBounds b = left.GetBounds();
  EXPECT_DOUBLE_EQ(b.MinU, 0.2);
  EXPECT_DOUBLE_EQ(b.MaxU, 0.6);
  EXPECT_DOUBLE_EQ(b.MinV, 0.1);
  EXPECT_DOUBLE_EQ(b.MaxV, 0.4);
  // The corner that was leftmost (U 0.25) is now rightmost.
  ASSERT_EQ(left.FaceCount(), 1u);
  EXPECT_DOUBLE_EQ(left.Face(0).UV(0).U, 0.6);
  EXPECT_DOUBLE_EQ(left.Face(0).UV(1).U, 0.2);
  // The other piece is not touched.
  EXPECT_DOUBLE_EQ(fixture.Group("Right").GetBounds().MinU, 0.5);
}

TEST_F(PositionFormTest, ApplyWithoutSelectionFitsTheWholeMapHiddenGroupsIncluded) {
  UseDocument(nullptr);
  fixture.Group("Right").Visible = false;
  host.RefreshPositionTool(kDisplay);
  // Left starts at 0.25, 0.1 and Right, though hidden, reaches 0.9, 0.9; Bare has no texture
  // corners and adds nothing.
  EXPECT_EQ(Edits(), (Texts{"0.250000", "0.100000", "0.900000", "0.900000"}));
  Type(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1.3"), QStringLiteral("1.6"));
  form.ApplyButtonClick();
  const UVBounds whole = fixture.Document().GetBounds();
  EXPECT_DOUBLE_EQ(whole.MinU, 0.0);
  EXPECT_DOUBLE_EQ(whole.MaxU, 1.3);
  EXPECT_DOUBLE_EQ(whole.MaxV, 1.6);
  // Right touched the old box's right edge at 0.9, so it has to touch the new one at 1.3.
  EXPECT_DOUBLE_EQ(fixture.Group("Right").GetBounds().MaxU, 1.3);
  EXPECT_TRUE(host.modified);
}

TEST_F(PositionFormTest, TypedTextReadsAsItsLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // Leading blanks are skipped and reading stops at the first character that cannot carry the
  // number on, so a comma ends it; with no digits the value is 0. Units and mode are still UV and
  // right/bottom, so each number reaches its member unconverted.
  for (const Case& c : {Case{"abc", 0.0}, Case{"12px", 12.0}, Case{"", 0.0},
                        Case{"  -2.5e1x", -25.0}, Case{"+.5", 0.5}, Case{"1,5", 1.0}}) {
    const QString text = QString::fromLatin1(c.text);
    Type(text, text, text, text);
    form.ApplyButtonClick();
    EXPECT_EQ(Members(), (std::vector<double>(4, c.value))) << c.text;
  }
}

TEST_F(PositionFormTest, SelectionWithoutCornersShowsZeros) {
  // A group without texture corners, and a whole map without any.
  Fixture noTexture("v 0 0 0\nv 1 0 0\nv 1 1 0\ng Bare\nf 1 2 3\n");
  const std::pair<OBJFile*, OBJGroup*> cases[] = {
      {&fixture.Document(), &fixture.Group("Bare")},
      {&noTexture.Document(), nullptr},
  };
  for (const auto& [document, selection] : cases) {
    host.document = document;
    host.selection = selection;
    // The nines make sure that the zeros below come from the refresh and not from an earlier
    // state.
    form.ShowBounds(kDisplay, 9, 9, 9, 9);
    host.RefreshPositionTool(kDisplay);
    EXPECT_EQ(Edits(), (Texts{"0.000000", "0.000000", "0.000000", "0.000000"}));
  }
}

TEST_F(PositionFormTest, ModeChangeAfterApplyInPixelsStaysInPixels) {
  form.UnitsGroup->SetItemIndex(TPositionForm::kPixels);
  form.ShowBounds(kDisplay, 0, 0, 1, 1);
  Type(QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("200"), QStringLiteral("150"));
  form.ApplyButtonClick();
  // Apply leaves UV in the members while the edits stay in pixels: 40 / 400 = 0.1 and 150 / 300 =
  // 0.5. The mode change after it must not show those UV values; it gives 200 - 40 = 160 and 150 -
  // 30 = 120.
  EXPECT_EQ(Members(), (std::vector<double>{0.1, 0.1, 0.5, 0.5}));

  Choose(form.TypeGroup, TPositionForm::kWidthHeight);
  EXPECT_EQ(Edits(), (Texts{"40", "30", "160", "120"}));
  Choose(form.TypeGroup, TPositionForm::kRightBottom);
  EXPECT_EQ(Edits(), (Texts{"40", "30", "200", "150"}));

  // The same after an Apply in Width/Height.
  form.TypeGroup->SetItemIndex(TPositionForm::kWidthHeight);
  Type(QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("160"), QStringLiteral("120"));
  form.ApplyButtonClick();
  Choose(form.TypeGroup, TPositionForm::kRightBottom);
  EXPECT_EQ(Edits(), (Texts{"40", "30", "200", "150"}));
}

TEST_F(PositionFormTest, ZeroSizeDisplayAreaNeverDividesByZero) {
  // No extent on both axes, then on U alone, then on V alone.
  for (const PixelRect& rect : {PixelRect{0, 0, 0, 0}, PixelRect{5, 5, 5, 300},
                                PixelRect{0, 7, 400, 7}}) {
    form.UnitsGroup->SetItemIndex(TPositionForm::kPixels);
    form.ShowBounds(rect, 0.25, 0.1, 0.75, 0.4);
    Type(QStringLiteral("100"), QStringLiteral("30"), QStringLiteral("300"), QStringLiteral("120"));
    form.ApplyButtonClick();
    for (double member : Members()) EXPECT_TRUE(std::isfinite(member));
    Choose(form.UnitsGroup, TPositionForm::kUVCoords);
    for (const QString& text : Edits()) {
      EXPECT_FALSE(text.contains(QStringLiteral("inf")) || text.contains(QStringLiteral("nan")))
          << text.toStdString();
    }
    Choose(form.UnitsGroup, TPositionForm::kPixels);
    // One form serves the three rounds, so units and mode are put back for the next.
    form.TypeGroup->SetItemIndex(TPositionForm::kRightBottom);
  }
  // The axis that has an extent still converts.
  form.UnitsGroup->SetItemIndex(TPositionForm::kPixels);
  form.ShowBounds(PixelRect{0, 0, 400, 0}, 0, 0, 1, 1);
  Type(QStringLiteral("100"), QStringLiteral("30"), QStringLiteral("300"), QStringLiteral("120"));
  form.ApplyButtonClick();
  // U still divides by 400; V has no extent to divide by and keeps the typed 30 and 120.
  EXPECT_EQ(Members(), (std::vector<double>{0.25, 30, 0.75, 120}));
}

TEST_F(PositionFormTest, EnterAppliesEscapeAndCloseOnlyHide) {
  form.ShowBounds(kDisplay, 0.25, 0.1, 0.75, 0.4);
  form.RightEdit->setFocus();
  QTest::keyClick(form.RightEdit, Qt::Key_Return);
  EXPECT_EQ(host.calls, Calls{"ApplyPositionTool"});

  // Escape leaves the window open here; it is the close after it that hides it.
  QTest::keyClick(form.RightEdit, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.close());
  EXPECT_FALSE(form.isVisible());
  // Radio positions and edits survive hiding.
  form.show();
  EXPECT_EQ(form.TypeGroup->ItemIndex(), TPositionForm::kRightBottom);
  EXPECT_EQ(form.LeftEdit->text(), QStringLiteral("0.250000"));
}

TEST(BoundText, FormatsLikePrintf) {
  for (double value : {0.25, -0.125, 0.0, -0.0, 0.1234565, 1e-7, 123456789.987654321, -1e20}) {
    char expected[400];
    // %f gives six decimals, so 1e-7 becomes 0.000000 and -0.0 keeps its sign. The buffer is
    // ample, as even the largest double needs fewer than 320 characters.
    std::snprintf(expected, sizeof expected, "%f", value);
    EXPECT_EQ(FormatUVBound(value), QString::fromLatin1(expected)) << expected;
  }
}

TEST(BoundText, PixelsRoundByAddingAHalfAndTruncating) {
  struct Case {
    double value;
    const char* text;
  };
  // Adding a half before cutting off the fraction sends 12.5 to 13, but moves a negative value
  // towards zero: -2.7 + 0.5 = -2.2 gives -2, and -0.6 + 0.5 = -0.1 gives 0. Values beyond the
  // range of a 32-bit int stop at its ends, and NaN becomes 0.
  for (const Case& c : {Case{12.5, "13"}, Case{12.49, "12"}, Case{-2.7, "-2"}, Case{-0.6, "0"},
                        Case{-1.5, "-1"}, Case{49.3824, "49"}, Case{1e12, "2147483647"},
                        Case{-1e12, "-2147483648"}, Case{std::nan(""), "0"},
                        Case{HUGE_VAL, "2147483647"}}) {
    EXPECT_EQ(FormatPixelBound(c.value), QString::fromLatin1(c.text)) << c.value;
  }
}

}  // namespace
