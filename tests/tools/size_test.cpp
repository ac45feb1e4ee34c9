/*
 * Checks the size dialog: its captions, default button and tab order on a form that is not shown,
 * then its modal loop, closed through keys, buttons and the window's close, with the result that
 * each gives. The edits are the dialog's output as well as its input, so the tests also read them
 * after the loop ends.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "modalrun.h"
#include "tools/size.h"

namespace {

TEST(SizeForm, HasTheControlsOfTheDialog) {
  TSizeForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Enter size"));
  EXPECT_EQ(form.WLabel1->text(), QStringLiteral("Width:"));
  EXPECT_EQ(form.Label2->text(), QStringLiteral("Height:"));
  EXPECT_EQ(form.OKButton->text(), QStringLiteral("&OK"));
  EXPECT_EQ(form.CancelButton->text(), QStringLiteral("&Cancel"));
  EXPECT_TRUE(form.OKButton->isDefault());
  EXPECT_FALSE(form.CancelButton->isDefault());
  EXPECT_EQ(form.size(), QSize(145, 97));
  EXPECT_EQ(form.WidthEdit->nextInFocusChain(), form.HeightEdit);
}

TEST(SizeForm, EveryWayOfClosingGivesItsResult) {
  struct Case {
    const char* name;
    std::function<void(TSizeForm&)> close;
    int result;
  };
  // Key_Return is the main Enter key and Key_Enter the one on the keypad; both are expected to
  // accept.
  const Case cases[] = {
      {"Enter in WidthEdit", [](TSizeForm& f) { QTest::keyClick(f.WidthEdit, Qt::Key_Return); },
       QDialog::Accepted},
      {"Enter in HeightEdit", [](TSizeForm& f) { QTest::keyClick(f.HeightEdit, Qt::Key_Enter); },
       QDialog::Accepted},
      {"OK button", [](TSizeForm& f) { QTest::mouseClick(f.OKButton, Qt::LeftButton); },
       QDialog::Accepted},
      {"Esc in WidthEdit", [](TSizeForm& f) { QTest::keyClick(f.WidthEdit, Qt::Key_Escape); },
       QDialog::Rejected},
      {"Esc in HeightEdit", [](TSizeForm& f) { QTest::keyClick(f.HeightEdit, Qt::Key_Escape); },
       QDialog::Rejected},
      {"Cancel button", [](TSizeForm& f) { QTest::mouseClick(f.CancelButton, Qt::LeftButton); },
       QDialog::Rejected},
      {"close box", [](TSizeForm& f) { f.close(); }, QDialog::Rejected},
  };
  TSizeForm form;
  for (const Case& c : cases) {
    // One form serves the whole list, so the texts are set afresh before each run.
    form.WidthEdit->setText(QStringLiteral("400"));
    form.HeightEdit->setText(QStringLiteral("300"));
    const int result = RunModalWith(form, [&] { c.close(form); });
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_FALSE(form.isVisible()) << c.name;
    EXPECT_EQ(form.WidthEdit->text(), QStringLiteral("400")) << c.name;
  }
}

TEST(SizeForm, OpensWithWidthFocusedSoTypingReplacesIt) {
  TSizeForm form;
  form.WidthEdit->setText(QStringLiteral("400"));
  form.HeightEdit->setText(QStringLiteral("300"));
  QWidget* focused = nullptr;
  const int result = RunModalWith(form, [&] {
    focused = form.focusWidget();
    // These keys go in at the cursor. The result is 640, and not a mix with the old 400, only if
    // the old text is selected when the dialog opens.
    QTest::keyClicks(form.WidthEdit, QStringLiteral("640"));
    QTest::keyClick(form.WidthEdit, Qt::Key_Return);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(focused, form.WidthEdit);
  EXPECT_EQ(form.WidthEdit->text(), QStringLiteral("640"));
  EXPECT_EQ(form.HeightEdit->text(), QStringLiteral("300"));
}

}  // namespace
