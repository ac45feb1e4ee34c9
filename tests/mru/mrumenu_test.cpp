/*
 * Exercises a menu component that lists recent paths as numbered entries and keeps them in an INI
 * file. The fixture offers up to three views to compare after a step: the captions in the menu,
 * the values on disk and the paths handed to the click callback. Setting the neighbouring items
 * loads the stored list, so a test that needs old values writes the file before it calls
 * MakeRecentFiles. The caption tests work on loose actions without a menu, and the death tests
 * provoke the conditions that end the program.
 */
#include "mru/MruMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <utility>

#include "temporaryconfighome.h"

// Readable failure messages for Qt strings.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using Stored = std::map<QString, QString>;

// The form QSettings gives a key in an INI file: the first level becomes the section, later levels
// are joined by backslashes, and the blank in "MRU Files" is written as %20.
const QByteArray kValuePrefix = "Skeinview\\Skeinview\\V1.0\\MRU%20Files\\";

// A settings file as an earlier run would have left it, values by number.
QByteArray IniWith(const Stored& values) {
  // Paths are written as they are, without INI escaping, so seed only values that need none. The
  // map sorts its keys as text, which for single digits is also the numeric order.
  QByteArray ini = "[Software]\n";
  for (const auto& [number, path] : values) {
    ini += kValuePrefix + number.toUtf8() + "=" + path.toUtf8() + "\n";
  }
  return ini;
}

// A File menu like the main window's: Open, the separator N1, Exit1.
class MruMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.IsValid());
    fileMenu_.addAction("&Open");
    N1 = fileMenu_.addSeparator();
    Exit1 = fileMenu_.addAction("E&xit");
  }

  // Returns a component that has already loaded the stored list, with its entries placed between
  // N1 and Exit1. The three key parts are set before the items because they decide where the list
  // is read from.
  std::unique_ptr<TMruMenu> MakeRecentFiles() {
    auto recent = std::make_unique<TMruMenu>();
    recent->SetCompany("Skeinview");
    recent->SetProduct("Skeinview");
    recent->SetVersion("V1.0");
    recent->SetAfterItem(Exit1);
    recent->SetBeforeItem(N1);
    recent->SetOnClick([this](const QString& path) { clicked_ << path; });
    return recent;
  }

  // The menu as the user reads it: separators "-", entries by number and path.
  QStringList Captions() const {
    // Entries are put together from ItemNumber and ItemFileName, not from the raw text, so a path
    // with an ampersand appears here with a single "&". Items such as "E&xit" have the number -1
    // and keep their text.
    QStringList captions;
    for (const QAction* item : fileMenu_.actions()) {
      if (item->isSeparator()) {
        captions << "-";
      } else if (TMruMenu::ItemNumber(item) >= 0) {
        captions << "&" + QString::number(TMruMenu::ItemNumber(item)) + " " +
                        TMruMenu::ItemFileName(item);
      } else {
        captions << item->text();
      }
    }
    return captions;
  }

  // Looks for the number in the caption, not the position, so it also finds entries in a list with
  // gaps. Returns null if there is none. Adding a file can destroy entries, so fetch the pointer
  // again afterwards.
  QAction* Entry(int number) const {
    for (QAction* item : fileMenu_.actions()) {
      if (!item->isSeparator() && TMruMenu::ItemNumber(item) == number) {
        return item;
      }
    }
    return nullptr;
  }

  // The recent-files values as the file on disk holds them. Any other line
  // fails the test: stale or misplaced values must not be there.
  Stored StoredOnDisk() const {
    Stored values;
    const QList<QByteArray> lines = config_.ReadIni().split('\n');
    for (const QByteArray& line : lines) {
      if (line.isEmpty() || line == "[Software]") {
        continue;
      }
      // The first "=" ends the key. With the prefix cut off, "...MRU%20Files\0=/m/a.obj" gives the
      // key "0" and the path "/m/a.obj". The value is taken as written, without undoing any INI
      // escapes.
      const qsizetype equals = line.indexOf('=');
      EXPECT_TRUE(line.startsWith(kValuePrefix) && equals > 0) << line.constData();
      // EXPECT only records a bad line and goes on, so the condition is tested again to keep such
      // a line out of the map.
      if (line.startsWith(kValuePrefix) && equals > 0) {
        values[QString::fromUtf8(line.mid(kValuePrefix.size(), equals - kValuePrefix.size()))] =
            QString::fromUtf8(line.mid(equals + 1));
      }
    }
    return values;
  }

  TemporaryConfigHome config_;
  QMenu fileMenu_;
  QAction* N1 = nullptr;
  QAction* Exit1 = nullptr;
  // Paths passed to the click callback, in order of the clicks.
  QStringList clicked_;
};

TEST_F(MruMenuTest, FirstAddFileListsTheEntryWithItsSeparatorAndStoresIt) {
  auto recent = MakeRecentFiles();
  EXPECT_EQ(Captions(), QStringList({"&Open", "-", "E&xit"}));

  recent->AddFile("/models/a.obj");

  // The first entry brings its closing separator with it: index 0 is Open, 1 is N1, 2 the entry, 3
  // the new separator and 4 Exit1.
  EXPECT_EQ(Captions(), QStringList({"&Open", "-", "&0 /models/a.obj", "-", "E&xit"}));
  EXPECT_EQ(fileMenu_.actions()[1], N1);
  EXPECT_EQ(fileMenu_.actions()[4], Exit1);
  // A separator shows no text, so no stray "-" in the menu.
  EXPECT_TRUE(fileMenu_.actions()[3]->isSeparator());
  // Captions writes "-" for a separator whatever its text is, so the text needs a check of its
  // own.
  EXPECT_EQ(fileMenu_.actions()[3]->text(), QString());
  EXPECT_EQ(Entry(0)->text(), "&0 /models/a.obj");
  EXPECT_EQ(config_.ReadIni(), "[Software]\n" + kValuePrefix + "0=/models/a.obj\n");
}

TEST_F(MruMenuTest, ReAddingMovesToTopAndRenumbersWithoutGaps) {
  auto recent = MakeRecentFiles();
  recent->AddFile("/m/a.obj");
  recent->AddFile("/m/b.obj");
  recent->AddFile("/m/c.obj");
  // Before this call the list reads c, b, a. Taking out a and putting it on top gives a, c, b,
  // still numbered 0 to 2.
  recent->AddFile("/m/a.obj");

  EXPECT_EQ(Captions(), QStringList({"&Open", "-", "&0 /m/a.obj", "&1 /m/c.obj", "&2 /m/b.obj",
                                     "-", "E&xit"}));
  EXPECT_EQ(StoredOnDisk(), Stored({{"0", "/m/a.obj"}, {"1", "/m/c.obj"}, {"2", "/m/b.obj"}}));
}

TEST_F(MruMenuTest, PathsDifferingOnlyInCaseAreTwoEntries) {
  auto recent = MakeRecentFiles();
  recent->AddFile("/m/Model.obj");
  recent->AddFile("/m/model.obj");

  EXPECT_EQ(Captions(),
            QStringList({"&Open", "-", "&0 /m/model.obj", "&1 /m/Model.obj", "-", "E&xit"}));
  EXPECT_EQ(StoredOnDisk(), Stored({{"0", "/m/model.obj"}, {"1", "/m/Model.obj"}}));
}

TEST_F(MruMenuTest, TenthPathDropsTheOldest) {
  auto recent = MakeRecentFiles();
  for (int i = 1; i <= 10; ++i) {
    recent->AddFile(QString("/m/%1.obj").arg(i));
  }

  QStringList expected = {"&Open", "-"};
  Stored stored;
  // Nine entries remain, newest first: number 0 holds path 10 and number 8 holds path 2, so path 1
  // is the one dropped.
  for (int n = 0; n <= 8; ++n) {
    const QString path = QString("/m/%1.obj").arg(10 - n);
    expected << QString("&%1 %2").arg(n).arg(path);
    stored[QString::number(n)] = path;
  }
  expected << "-" << "E&xit";
  EXPECT_EQ(Captions(), expected);
  EXPECT_EQ(StoredOnDisk(), stored);
}

TEST_F(MruMenuTest, StoredGapsLoadInOrderAndTheNextAddRenumbers) {
  ASSERT_TRUE(config_.WriteIni(IniWith({{"0", "/m/a.obj"}, {"3", "/m/b.obj"}, {"7", "/m/c.obj"}})));
  auto recent = MakeRecentFiles();
  // Loading keeps the stored numbers 0, 3 and 7 instead of closing the gaps.
  EXPECT_EQ(Captions(), QStringList({"&Open", "-", "&0 /m/a.obj", "&3 /m/b.obj", "&7 /m/c.obj",
                                     "-", "E&xit"}));

  recent->AddFile("/m/d.obj");

  EXPECT_EQ(Captions(), QStringList({"&Open", "-", "&0 /m/d.obj", "&1 /m/a.obj", "&2 /m/b.obj",
                                     "&3 /m/c.obj", "-", "E&xit"}));
  // The old value "7" must be gone from the file as well, or the next load would list c.obj twice.
  EXPECT_EQ(StoredOnDisk(), Stored({{"0", "/m/d.obj"},
                                    {"1", "/m/a.obj"},
                                    {"2", "/m/b.obj"},
                                    {"3", "/m/c.obj"}}));
}

TEST_F(MruMenuTest, TheSeparatorsItInsertsHaveNoVisibleText) {
  // The one built when the list is loaded from the store; the first
  // AddFile's own is checked with it above.
  ASSERT_TRUE(config_.WriteIni(IniWith({{"0", "/m/a.obj"}})));
  auto recent = MakeRecentFiles();
  // Three fixture items, one entry and one separator. This is an ASSERT because the lines below
  // index item 3.
  ASSERT_EQ(fileMenu_.actions().size(), 5);
  EXPECT_TRUE(fileMenu_.actions()[3]->isSeparator());
  EXPECT_EQ(fileMenu_.actions()[3]->text(), QString());
}

TEST_F(MruMenuTest, StoredNineLoadsTenAndTheNextAddCutsBackToNine) {
  Stored seeded;
  // Loading accepts the numbers 0 to 9, one more entry than AddFile keeps.
  for (int n = 0; n <= 9; ++n) {
    seeded[QString::number(n)] = QString("/m/old%1.obj").arg(n);
  }
  ASSERT_TRUE(config_.WriteIni(IniWith(seeded)));
  auto recent = MakeRecentFiles();
  ASSERT_NE(Entry(9), nullptr);
  EXPECT_EQ(TMruMenu::ItemFileName(Entry(9)), "/m/old9.obj");
  // Three fixture items, the entries and the separator after them.
  EXPECT_EQ(Captions().size(), 3 + 10 + 1);

  recent->AddFile("/m/new.obj");

  Stored expected = {{"0", "/m/new.obj"}};
  // The new path takes 0 and old0 to old7 move to 1 to 8, so both old8 and old9 fall out.
  for (int n = 1; n <= 8; ++n) {
    expected[QString::number(n)] = QString("/m/old%1.obj").arg(n - 1);
  }
  EXPECT_EQ(StoredOnDisk(), expected);  // "9" deleted, not left stale
  EXPECT_EQ(Captions().size(), 3 + 9 + 1);
  EXPECT_EQ(Entry(9), nullptr);
}

TEST_F(MruMenuTest, EmptyAndUngivableStoredValuesAreSkipped) {
  ASSERT_TRUE(config_.WriteIni(IniWith(
      {{"0", ""}, {"1", "/m/a.obj"}, {"2", ""}, {"3", "&12 3"}, {"4", "/m/b.obj"}})));
  auto recent = MakeRecentFiles();
  // The entries that remain keep 1 and 4, and the skipped values leave no blank items behind.
  EXPECT_EQ(Captions(),
            QStringList({"&Open", "-", "&1 /m/a.obj", "&4 /m/b.obj", "-", "E&xit"}));
}

TEST_F(MruMenuTest, EmptyMenuListsNothingAndAddsNoSeparator) {
  auto recent = MakeRecentFiles();
  EXPECT_EQ(Captions(), QStringList({"&Open", "-", "E&xit"}));
}

// Such paths would lose everything to the number-stripping of ItemFileName.
TEST_F(MruMenuTest, AddFileRefusesPathsItCouldNotGiveBack) {
  auto recent = MakeRecentFiles();
  recent->AddFile("/m/a.obj");
  const QByteArray before = config_.ReadIni();
  // As entry 0, "007" would have the caption "&0 007", which is nothing but ampersand, digits and
  // blanks, so no path would be left to read back.
  for (const QString path : {"", "  ", "&12 3", "007"}) {
    recent->AddFile(path);
    EXPECT_EQ(Captions(), QStringList({"&Open", "-", "&0 /m/a.obj", "-", "E&xit"})) << path.toStdString();
  }
  // Comparing the whole file shows that a refused path leaves the stored list as it was.
  EXPECT_EQ(config_.ReadIni(), before);
}

TEST_F(MruMenuTest, OnClickReceivesTheCaptionLessItsNumber) {
  // The value under 5 gets the caption "&5 12 monkeys.obj", from which "&5 12 " is stripped.
  ASSERT_TRUE(config_.WriteIni(IniWith({{"0", "/m/a.obj"}, {"5", "12 monkeys.obj"}})));
  auto recent = MakeRecentFiles();
  Entry(0)->trigger();
  Entry(5)->trigger();
  // A leading run of digits and blanks is part of the number as far as the
  // caption goes.
  EXPECT_EQ(clicked_, QStringList({"/m/a.obj", "monkeys.obj"}));
}

// "&" is Qt's mnemonic marker: the menu shows "&&" so that the path reads as
// written, while the caption, the click and the store keep the path itself.
TEST_F(MruMenuTest, PathWithAmpersandAndBlanksComesBackUnchanged) {
  const QString path = "/home/u/R&D models/a & b.obj";
  {
    auto recent = MakeRecentFiles();
    recent->AddFile(path);
    EXPECT_EQ(Entry(0)->text(), "&0 /home/u/R&&D models/a && b.obj");
    EXPECT_EQ(TMruMenu::ItemFileName(Entry(0)), path);
    Entry(0)->trigger();
    EXPECT_EQ(clicked_, QStringList({path}));
    EXPECT_EQ(StoredOnDisk(), Stored({{"0", path}}));
  }
  // A second component on the same settings stands in for the next program run. It needs its own
  // menu because the entries of the first one stay in fileMenu_ after that component is gone.
  QMenu otherMenu;
  QAction* before = otherMenu.addSeparator();
  QAction* after = otherMenu.addAction("E&xit");
  TMruMenu reloaded;
  reloaded.SetCompany("Skeinview");
  reloaded.SetProduct("Skeinview");
  reloaded.SetVersion("V1.0");
  reloaded.SetBeforeItem(before);
  reloaded.SetAfterItem(after);
  // The separator, the loaded entry, the inserted separator and "E&xit"; the entry is therefore at
  // index 1.
  ASSERT_EQ(otherMenu.actions().size(), 4);
  EXPECT_EQ(TMruMenu::ItemFileName(otherMenu.actions()[1]), path);
}

// Opening the chosen file adds it again, which destroys the chosen entry while
// its click is being handled. Driven through the real menu so that Qt's own
// code after the click runs too (ASan catches any use of the freed entry).
TEST_F(MruMenuTest, ClickWhoseHandlerReAddsTheEntryIsSafe) {
  auto recent = MakeRecentFiles();
  recent->AddFile("/m/a.obj");
  recent->AddFile("/m/b.obj");
  recent->AddFile("/m/c.obj");
  // Replaces the callback from MakeRecentFiles with one that changes the list during the click.
  recent->SetOnClick([&](const QString& path) {
    clicked_ << path;
    recent->AddFile(path);
  });
  // QPointer turns null when the action is deleted, which lets the test watch the deletion without
  // touching a dead object.
  QPointer<QAction> chosen = Entry(2);
  ASSERT_EQ(TMruMenu::ItemFileName(chosen), "/m/a.obj");

  // The menu has to be on screen before the click, since the position comes from the laid-out
  // geometry of the entry.
  fileMenu_.popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fileMenu_));
  QTest::mouseClick(&fileMenu_, Qt::LeftButton, {}, fileMenu_.actionGeometry(chosen).center());

  EXPECT_EQ(clicked_, QStringList({"/m/a.obj"}));
  EXPECT_EQ(Captions(), QStringList({"&Open", "-", "&0 /m/a.obj", "&1 /m/c.obj", "&2 /m/b.obj",
                                     "-", "E&xit"}));
  EXPECT_FALSE(fileMenu_.actions().contains(chosen.data()));
  // Deferred deletions otherwise wait for an event loop, and none runs here, so they are delivered
  // by hand. Until then the entry may be out of the menu but still alive, which is what lets Qt
  // finish handling the click.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(chosen.isNull());
  EXPECT_EQ(StoredOnDisk(), Stored({{"0", "/m/a.obj"}, {"1", "/m/c.obj"}, {"2", "/m/b.obj"}}));
}

TEST_F(MruMenuTest, ChangingAnItemSavesRemovesAndReloads) {
  auto recent = MakeRecentFiles();
  recent->AddFile("/m/a.obj");
  recent->AddFile("/m/b.obj");

  // Without one of its two neighbours the component has no place for the list, so the entries and
  // their separator leave the menu while the stored values stay.
  recent->SetBeforeItem(nullptr);
  EXPECT_EQ(Captions(), QStringList({"&Open", "-", "E&xit"}));
  EXPECT_EQ(StoredOnDisk(), Stored({{"0", "/m/b.obj"}, {"1", "/m/a.obj"}}));

  // With both neighbours known again, the list is read back from the store in the same order.
  recent->SetBeforeItem(N1);
  EXPECT_EQ(Captions(),
            QStringList({"&Open", "-", "&0 /m/b.obj", "&1 /m/a.obj", "-", "E&xit"}));
}

TEST_F(MruMenuTest, InactiveComponentKeepsTheMenuButStoresNothing) {
  TMruMenu recent;
  recent.SetAfterItem(Exit1);
  recent.SetBeforeItem(N1);  // no company, product or version
  recent.AddFile("/m/a.obj");
  EXPECT_EQ(Captions(), QStringList({"&Open", "-", "&0 /m/a.obj", "-", "E&xit"}));
  // The file must not even be created, because without the three names there is no key to store
  // under.
  EXPECT_FALSE(QFile::exists(config_.IniPath()));
}

TEST_F(MruMenuTest, EntriesOutliveTheComponentWithoutCallingBack) {
  {
    auto recent = MakeRecentFiles();
    recent->AddFile("/m/a.obj");
  }
  ASSERT_NE(Entry(0), nullptr);
  // The entries belong to the menu and survive the component. Triggering one must do nothing, as
  // the object that would pass the click on is gone.
  Entry(0)->trigger();
  EXPECT_TRUE(clicked_.isEmpty());
}

// A file where the settings folder belongs: nothing can be read or written.
TEST_F(MruMenuTest, UnwritableSettingsLeaveTheMenuWorking) {
  {
    // A regular file with the folder's name stops the folder from being created, even for a user
    // whom permission bits would not stop. It has to be there before the component first loads.
    QFile blocker(config_.Path() + "/Skeinview");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  auto recent = MakeRecentFiles();
  recent->AddFile("/m/a.obj");
  recent->AddFile("/m/b.obj");
  EXPECT_EQ(Captions(),
            QStringList({"&Open", "-", "&0 /m/b.obj", "&1 /m/a.obj", "-", "E&xit"}));
  Entry(1)->trigger();
  EXPECT_EQ(clicked_, QStringList({"/m/a.obj"}));
  // The blocking file must not have been replaced by a folder along the way.
  EXPECT_TRUE(QFileInfo(config_.Path() + "/Skeinview").isFile());
}

// A folder where the settings file belongs, or a file that is not INI text.
TEST_F(MruMenuTest, UnreadableSettingsGiveAnEmptyListThatStillWorks) {
  // Creates a folder under the settings file's own name, so opening that name as a file fails.
  ASSERT_TRUE(QDir().mkpath(config_.IniPath()));
  auto recent = MakeRecentFiles();
  EXPECT_EQ(Captions(), QStringList({"&Open", "-", "E&xit"}));
  recent->AddFile("/m/a.obj");
  EXPECT_EQ(Captions(), QStringList({"&Open", "-", "&0 /m/a.obj", "-", "E&xit"}));
}

TEST_F(MruMenuTest, GarbageSettingsFileDoesNotStopTheList) {
  QByteArray garbage;
  for (int i = 0; i < 4096; ++i) {
    // 7919 is odd, so each run of 256 steps gives every byte value once, beginning 0, 239, 222.
    // The 4096 bytes hold 16 such runs, line breaks and zero bytes included.
    garbage += static_cast<char>((i * 7919) % 256);
  }
  ASSERT_TRUE(config_.WriteIni(garbage));
  auto recent = MakeRecentFiles();
  recent->AddFile("/m/a.obj");
  // The null check turns a missing entry into a failed comparison instead of a crash.
  EXPECT_EQ(Entry(0) != nullptr ? TMruMenu::ItemFileName(Entry(0)) : QString(), "/m/a.obj");
  EXPECT_EQ(Captions().back(), "E&xit");
}

// ItemNumber reads like sscanf "&%d"; checked against the C library itself.
TEST(MruMenuCaptionTest, ItemNumberReadsLikeScanf) {
  const char* const captions[] = {
      "&0 /a.obj", "&10 x", "-",  "E&xit", "& 5 x", "&\t7x", "&+3", "&-2 x",
      "&",         "&-",    "&+", "",      "&&1",   " &1",  "&0012", "&2147483647",
  };
  for (const char* caption : captions) {
    int scanned = 0;
    // "%d" skips white space and takes a sign, so "& 5 x" gives 5 and "&-2 x" gives -2. The "&"
    // must come first: " &1" and "&&1" do not match, and no match counts as -1.
    const int expected = std::sscanf(caption, "&%d", &scanned) == 1 ? scanned : -1;
    QAction item(QString::fromUtf8(caption));
    EXPECT_EQ(TMruMenu::ItemNumber(&item), expected) << caption;
  }
  QAction separator;
  separator.setSeparator(true);
  EXPECT_EQ(TMruMenu::ItemNumber(&separator), -1);
  // The C standard leaves sscanf undefined for a number that does not fit an int, so this case is
  // not compared with it. ItemNumber has to stop at the largest int.
  QAction huge("&99999999999 x");
  EXPECT_EQ(TMruMenu::ItemNumber(&huge), 2147483647);
}

TEST(MruMenuCaptionTest, ItemFileNameStripsTheWholeLeadingRun) {
  const std::pair<const char*, const char*> cases[] = {
      {"&0 /m/a.obj", "/m/a.obj"},
      {"&3 12 monkeys.obj", "monkeys.obj"},
      {"&1 &&x", "x"},
      {"&2 /m/a 1.obj", "/m/a 1.obj"},
      {"&0\t/m/a.obj", "\t/m/a.obj"},  // only blanks, not other white space
      {"E&xit", "E&xit"},
  };
  // The run consists of ampersands, digits and blanks and ends at the first other character: the
  // tab stays, "a 1" keeps its digit, and "E&xit" loses nothing because it starts with a letter.
  for (const auto& [caption, fileName] : cases) {
    QAction item(QString::fromUtf8(caption));
    EXPECT_EQ(TMruMenu::ItemFileName(&item), QString::fromUtf8(fileName)) << caption;
  }
}

TEST(MruMenuCaptionTest, RegistryKeyJoinsTheThreeLevels) {
  TMruMenu recent;
  recent.SetCompany("Skeinview");
  recent.SetProduct("Skeinview");
  recent.SetVersion("V1.0");
  // The first level is the "[Software]" section of the INI file, and the other three begin
  // kValuePrefix.
  EXPECT_EQ(recent.RegistryKey(), "Software/Skeinview/Skeinview/V1.0");
}

// Misuse ends the program with the condition text, file and line.
TEST(MruMenuDeathTest, MisuseReportsTheCondition) {
  // In this style each death test starts the test program anew and runs only this test up to its
  // statement, so the child does not inherit a fork of a process with running threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TemporaryConfigHome config;
  ASSERT_TRUE(config.IsValid());
  // The pattern is a regular expression looked for in the error output, so the line number may
  // change freely. Keep commas in the block inside parentheses, or the macro splits its argument
  // there.
  EXPECT_DEATH(
      {
        TMruMenu recent;
        recent.AddFile("/m/a.obj");
      },
      "Assertion failed: fBeforeItem, file MruMenu.cpp, line [0-9]+");
  EXPECT_DEATH(
      {
        QMenu menu;
        TMruMenu recent;
        recent.SetBeforeItem(menu.addSeparator());
        recent.AddFile("/m/a.obj");
      },
      "Assertion failed: fAfterItem, file MruMenu.cpp");
  // Both items are set, but they belong to different menus, and AddFile is where that is noticed.
  EXPECT_DEATH(
      {
        QMenu file;
        QMenu edit;
        TMruMenu recent;
        recent.SetBeforeItem(file.addSeparator());
        recent.SetAfterItem(edit.addAction("x"));
        recent.AddFile("/m/a.obj");
      },
      "fBeforeItem->Parent == fAfterItem->Parent");
  // The two items must be direct neighbours when the list is loaded. With all three names set,
  // SetAfterItem loads at once, so the program ends there without any AddFile.
  EXPECT_DEATH(
      {
        QMenu file;
        TMruMenu recent;
        recent.SetCompany("Skeinview");
        recent.SetProduct("Skeinview");
        recent.SetVersion("V1.0");
        recent.SetBeforeItem(file.addSeparator());
        file.addAction("in the way");
        recent.SetAfterItem(file.addAction("E&xit"));
      },
      "index == fAfterItem->MenuIndex");
  EXPECT_DEATH(TMruMenu::ItemFileName(nullptr), "Assertion failed: item, file MruMenu.cpp");
}

}  // namespace
