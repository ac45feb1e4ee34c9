/*
 * Checks SettingsStore against an INI file under a temporary XDG_CONFIG_HOME, so each test begins
 * without a settings file. The TemporaryConfigHome has to be made before the store, because the
 * environment variable decides where the store's file lies. Values go in through one store, reach
 * the disk with Sync, and are then checked as raw bytes or through a second store opened on the
 * same key. Trouble with the file or a value shows up as the fallback from ReadString and as false
 * from Sync.
 */
#include "platform/settingsstore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include "temporaryconfighome.h"

namespace {

const QString kKey = "Software/Skeinview/Skeinview/V1.0";

TEST(SettingsStoreTest, FileLivesUnderXdgConfigHomeOrHomeConfig) {
  TemporaryConfigHome config;
  ASSERT_TRUE(config.IsValid());
  EXPECT_EQ(SettingsStore::DefaultFilePath(), config.IniPath());

  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // HOME is put back by hand, as TemporaryConfigHome restores only XDG_CONFIG_HOME. The checks in
  // between are EXPECTs, so a mismatch still reaches that last line.
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", home.path().toUtf8());
  const QString fallback = home.path() + "/.config/Skeinview/Skeinview.ini";
  // Changing the variable while config is alive does no harm: its destructor restores the value
  // saved at construction.
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsStore::DefaultFilePath(), fallback);
  // The XDG rules ignore relative and empty values.
  qputenv("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(SettingsStore::DefaultFilePath(), fallback);
  qputenv("XDG_CONFIG_HOME", "");
  EXPECT_EQ(SettingsStore::DefaultFilePath(), fallback);
  qputenv("HOME", oldHome);
}

// The file on disk is what another tool or a later run reads, so its exact
// form is pinned down: first key level as section, the rest escaped.
TEST(SettingsStoreTest, DiskHoldsTheRegistryLayoutAsQSettingsEscapesIt) {
  TemporaryConfigHome config;
  ASSERT_TRUE(config.IsValid());
  SettingsStore store;
  store.OpenKey(kKey);
  store.WriteString("MRU Files", "0", "/models/a b.obj");
  store.WriteString("MRU Files", "1", "/models/c.obj");
  ASSERT_TRUE(store.Sync());

  // The space in the key becomes %20 and the lower levels are joined by backslashes, while the
  // space inside the value stays bare.
  EXPECT_EQ(config.ReadIni(),
            "[Software]\n"
            "Skeinview\\Skeinview\\V1.0\\MRU%20Files\\0=/models/a b.obj\n"
            "Skeinview\\Skeinview\\V1.0\\MRU%20Files\\1=/models/c.obj\n");
}

TEST(SettingsStoreTest, AwkwardPathsComeBackExactly) {
  const QStringList paths = {
      "/m/a,b.obj",          // an unquoted comma would read back as a list
      "/m/a;b=c#d.obj",      // INI comment and assignment characters
      "/m/\"quoted\".obj",   //
      "/m/back\\slash.obj",  //
      " /m/leading blank",   // blanks at the ends are trimmed unless quoted
      "/m/trailing blank ",  //
      "@Variant(x)",         // QSettings' own type marker
      "/m/R&D/\xc3\xbc\xe2\x82\xac.obj",
      "/m/tab\there.obj",
  };
  TemporaryConfigHome config;
  ASSERT_TRUE(config.IsValid());
  {
    // The scope ends the first store before the second is made, so the values must outlive the
    // object that wrote them.
    SettingsStore store;
    store.OpenKey(kKey);
    for (int i = 0; i < paths.size(); ++i) {
      store.WriteString("MRU Files", QString::number(i), paths[i]);
    }
    ASSERT_TRUE(store.Sync());
  }
  SettingsStore reread;
  reread.OpenKey(kKey);
  for (int i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(reread.ReadString("MRU Files", QString::number(i), "missing"), paths[i]);
  }
}

TEST(SettingsStoreTest, MissingSubkeyOrValueReadsAsTheFallback) {
  TemporaryConfigHome config;
  ASSERT_TRUE(config.IsValid());
  SettingsStore store;
  store.OpenKey(kKey);
  // Three kinds of absence are covered: no subkey yet, a subkey without that value, and a sibling
  // key that was never made.
  EXPECT_EQ(store.ReadString("MRU Files", "0", "none"), "none");
  store.WriteString("MRU Files", "0", "/m/a.obj");
  EXPECT_EQ(store.ReadString("MRU Files", "1", "none"), "none");
  EXPECT_EQ(store.ReadString("Other", "0", "none"), "none");
}

TEST(SettingsStoreTest, ValueThatIsNotTextReadsAsTheFallback) {
  TemporaryConfigHome config;
  ASSERT_TRUE(config.IsValid());
  // The bare comma makes QSettings load the first value as a list, not a string. The second entry
  // shows that its neighbour is still readable.
  ASSERT_TRUE(config.WriteIni("[Software]\n"
                              "Skeinview\\Skeinview\\V1.0\\MRU%20Files\\0=/m/a, b.obj\n"
                              "Skeinview\\Skeinview\\V1.0\\MRU%20Files\\1=/m/c.obj\n"));
  SettingsStore store;
  store.OpenKey(kKey);
  EXPECT_EQ(store.ReadString("MRU Files", "0", "none"), "none");
  EXPECT_EQ(store.ReadString("MRU Files", "1", "none"), "/m/c.obj");
}

TEST(SettingsStoreTest, DeleteKeyRemovesTheSubkeyWithItsValuesOnly) {
  TemporaryConfigHome config;
  ASSERT_TRUE(config.IsValid());
  {
    SettingsStore store;
    store.OpenKey(kKey);
    store.WriteString("MRU Files", "0", "/m/a.obj");
    store.WriteString("MRU Files", "7", "/m/b.obj");
    // The nested key lies below MRU Files and must go with it; Other is a sibling and must stay.
    store.WriteString("MRU Files/Nested", "0", "/m/c.obj");
    store.WriteString("Other", "0", "kept");
    store.DeleteKey("");  // refused: it would be the open key itself
    ASSERT_TRUE(store.Sync());
    EXPECT_EQ(store.ReadString("Other", "0", "none"), "kept");
    store.DeleteKey("MRU Files");
    ASSERT_TRUE(store.Sync());
  }
  EXPECT_EQ(config.ReadIni(),
            "[Software]\n"
            "Skeinview\\Skeinview\\V1.0\\Other\\0=kept\n");
  SettingsStore reread;
  reread.OpenKey(kKey);
  EXPECT_EQ(reread.ReadString("MRU Files", "0", "none"), "none");
  EXPECT_EQ(reread.ReadString("MRU Files/Nested", "0", "none"), "none");
}

// Running as root makes permission bits no obstacle, so the failures are made
// with a file where a folder belongs and a folder where the file belongs.
TEST(SettingsStoreTest, UnusableFileReportsFailureAndReadsNothing) {
  TemporaryConfigHome config;
  ASSERT_TRUE(config.IsValid());
  {
    // A plain file takes the name of the folder, so the INI file's path can't be created below it.
    QFile blocker(config.Path() + "/Skeinview");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  {
    SettingsStore store;
    store.OpenKey(kKey);
    EXPECT_EQ(store.ReadString("MRU Files", "0", "none"), "none");
    store.WriteString("MRU Files", "0", "/m/a.obj");
    EXPECT_FALSE(store.Sync());
  }

  // This saves the first temporary path as the old value. Destruction in reverse order then
  // unwinds the variable to what it was before the test.
  TemporaryConfigHome config2;
  ASSERT_TRUE(config2.IsValid());
  // Given the full INI path, mkpath makes a folder with the file's own name.
  ASSERT_TRUE(QDir().mkpath(config2.IniPath()));
  SettingsStore store;
  store.OpenKey(kKey);
  EXPECT_EQ(store.ReadString("MRU Files", "0", "none"), "none");
  store.WriteString("MRU Files", "0", "/m/a.obj");
  EXPECT_FALSE(store.Sync());
  EXPECT_TRUE(QFileInfo(config2.IniPath()).isDir());
}

}  // namespace
