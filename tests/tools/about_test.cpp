/*
 * Checks the About box twice over: first its captions, text and alignment, read from a form that
 * is not shown, then its modal loop, ended in turn by the Enter key, the button and the window's
 * close. The second test reuses one form for its three runs, so it also needs the box to open
 * again after it was closed.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <functional>

#include "document/objfile.h"
#include "modalrun.h"
#include "tools/about.h"

namespace {

TEST(AboutForm, ShowsNameVersionAndCredits) {
  TAboutForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("About Skeinwright"));
  EXPECT_EQ(form.Memo1->parentWidget(), form.Panel1);
  EXPECT_TRUE(form.Memo1->isReadOnly());
  EXPECT_EQ(form.Memo1->focusPolicy(), Qt::NoFocus);
  const QStringList lines = form.Memo1->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[0], QStringLiteral("Skeinwright V1.2"));
  EXPECT_EQ(lines[1], QString());
  EXPECT_TRUE(lines[2].contains(QStringLiteral("2026"))) << lines[2].toStdString();
  EXPECT_EQ(lines[3], QStringLiteral("The Skeinwright developers"));
  EXPECT_EQ(lines[4], QStringLiteral("skeinwright@skeinwright.org"));
  EXPECT_EQ(lines[5].toStdString(), std::string(kProjectWebAddress));
  for (QTextBlock block = form.Memo1->document()->begin(); block.isValid(); block = block.next()) {
    EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter)
        << block.text().toStdString();
  }
  EXPECT_EQ(form.Button1->text(), QStringLiteral("&OK"));
  EXPECT_TRUE(form.Button1->isDefault());
}

TEST(AboutForm, EnterOkAndCloseBoxAllCloseIt) {
  struct Case {
    const char* name;
    std::function<void(TAboutForm&)> close;
  };
  const Case cases[] = {
      {"Enter", [](TAboutForm& f) { QTest::keyClick(f.focusWidget(), Qt::Key_Return); }},
      {"OK button", [](TAboutForm& f) { QTest::mouseClick(f.Button1, Qt::LeftButton); }},
      {"close box", [](TAboutForm& f) { f.close(); }},
  };
  TAboutForm form;
  for (const Case& c : cases) {
    QWidget* focused = nullptr;
    const int result = RunModalWith(form, [&] {
      focused = form.focusWidget();
      // The Enter case sends its key to the focus widget, so without one the close is skipped. The
      // box then stays open until RunModalWith ends it with -1, and the checks below report both.
      if (focused != nullptr) c.close(form);
    });
    EXPECT_EQ(focused, form.Button1) << c.name;
    EXPECT_NE(result, -1) << c.name << " left the box open";
    EXPECT_FALSE(form.isVisible()) << c.name;
  }
}

}  // namespace
