// The real skeinwright binary on a real X server: open the sample model from
// the command line, pick the door, drag it, flip it from the Edit menu by the
// keyboard, save by the keyboard, and check the saved `vt` lines and the
// photographed window; zoom with the wheel, drag in the zoomed view and undo
// the drag with Ctrl+Z.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Vt {
  double u, v;
};

std::vector<Vt> VtLines(const QString& path) {
  QFile file(path);
  std::vector<Vt> out;
  if (!file.open(QIODevice::ReadOnly)) return out;
  std::istringstream in(file.readAll().toStdString());
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("vt ", 0) != 0) continue;
    std::istringstream fields(line.substr(3));
    Vt vt{};
    fields >> vt.u >> vt.v;
    out.push_back(vt);
  }
  return out;
}

void Pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

// The model's `vt` lines once the window's save has rewritten it: the file
// starts with the header a save writes (the model's own first line may be a
// comment too) and done holds for them. After ten seconds, as they are.
std::vector<Vt> SavedVtLines(const QString& model, const std::function<bool(const std::vector<Vt>&)>& done) {
  std::vector<Vt> saved;
  for (int i = 0; i < 100; ++i) {
    saved = VtLines(model);
    QFile file(model);
    if (file.open(QIODevice::ReadOnly) && file.readLine().startsWith("#The UV map") && done(saved)) break;
    Pause(100);
  }
  return saved;
}

class XSession {
 public:
  ~XSession() {
    for (QProcess* p : {&app_, &server_}) {
      if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(5000)) {
          p->kill();
          p->waitForFinished(5000);
        }
      }
    }
  }

  // Starts Xvfb on a display number that it picks itself and reports, so
  // that servers started side by side never share one.
  bool StartServer(const QString& xvfb) {
    server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(5000)) return false;
    QByteArray reported;
    while (!reported.contains('\n') && server_.state() == QProcess::Running && server_.waitForReadyRead(10000)) {
      reported += server_.readAllStandardOutput();
    }
    bool ok = false;
    const int n = reported.trimmed().toInt(&ok);
    if (!ok) return false;
    display_ = QStringLiteral(":%1").arg(n);
    return true;
  }

  QProcessEnvironment Environment(const QString& home) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Qt's own file dialogs, whatever desktop the test runs from.
    env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    // Under LeakSanitizer, leave out what the system's D-Bus library keeps.
    QString lsan = env.value(QStringLiteral("LSAN_OPTIONS"));
    if (!lsan.isEmpty()) lsan += QLatin1Char(':');
    env.insert(QStringLiteral("LSAN_OPTIONS"), lsan + QStringLiteral("suppressions=" SKEIN_SOURCE_DIR "/tests/e2e/lsan.supp"));
    return env;
  }

  void StartApp(const QString& home, const QStringList& arguments) {
    app_.setProcessEnvironment(Environment(home));
    app_.setProcessChannelMode(QProcess::ForwardedChannels);
    app_.start(QStringLiteral(SKEINWRIGHT_BINARY), arguments);
  }

  // Runs a tool on the display; its standard output, or nothing on failure.
  std::optional<QString> Run(const QString& program, const QStringList& arguments, int timeoutMs = 15000) {
    QProcess p;
    p.setProcessEnvironment(Environment(QDir::tempPath()));
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      p.kill();
      p.waitForFinished(1000);
      return std::nullopt;
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
  }

  QProcess& App() { return app_; }

 private:
  QProcess server_;
  QProcess app_;
  QString display_;
};

// The first row of the photo that belongs to the display area: nearly all
// pure white, unlike the grey menu bar above it, or with a document open the
// light grey of the unit square's top edge, which lies on that row.
int DisplayTop(const QImage& photo) {
  for (int y = 0; y < photo.height(); ++y) {
    int white = 0;
    int border = 0;
    for (int x = 0; x < photo.width(); ++x) {
      const QRgb c = photo.pixel(x, y) & 0xFFFFFF;
      white += c == 0xFFFFFF ? 1 : 0;
      border += c == 0xC0C0C0 ? 1 : 0;
    }
    if (white * 10 >= photo.width() * 9 || border * 10 >= photo.width() * 8) return y;
  }
  return -1;
}

// How many pixels of a column segment of the display area have the colour.
int CountInColumn(const QImage& photo, int viewTop, int x, int y0, int y1, QRgb colour) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) n += (photo.pixel(x, viewTop + y) & 0xFFFFFF) == colour ? 1 : 0;
  return n;
}

// The first visible window whose name matches the pattern, waited for.
std::optional<QString> FindWindow(XSession& x, const QString& xdotool, const QString& pattern) {
  const auto found = x.Run(xdotool, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), pattern},
                           30000);
  if (!found || found->isEmpty()) return std::nullopt;
  return found->split(QLatin1Char('\n')).first();
}

// How many pixels of a box of the display area have the colour.
int CountInBox(const QImage& photo, int viewTop, int x0, int y0, int x1, int y1, QRgb colour) {
  int n = 0;
  for (int x = x0; x <= x1; ++x) n += CountInColumn(photo, viewTop, x, y0, y1, colour);
  return n;
}

}  // namespace

// The X server, input and photo tools every test drives the program with,
// and the steps each takes to start it and find its window.
class Skeinwright : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    import = QStandardPaths::findExecutable(QStringLiteral("import"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is needed beside Xvfb";
    ASSERT_FALSE(import.isEmpty()) << "ImageMagick's import is needed beside Xvfb";
    ASSERT_TRUE(home.isValid());
    if (std::getenv("SKEIN_E2E_KEEP") != nullptr) home.setAutoRemove(false);
  }

  // The photos stay behind for a look when the test fails.
  void TearDown() override {
    if (HasFailure()) home.setAutoRemove(false);
  }

  // A writable copy of source in the home folder.
  void CopyIn(const QString& source, const QString& path) {
    ASSERT_TRUE(QFile::copy(source, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  }

  void StartOn(const QString& model) {
    ASSERT_TRUE(x.StartServer(xvfb)) << "no Xvfb display could be started";
    x.StartApp(home.path(), {model});
    ASSERT_TRUE(x.App().waitForStarted(10000));
  }

  void FindMainWindow(const QString& caption) {
    const auto window = FindWindow(x, xdotool, caption);
    ASSERT_TRUE(window.has_value()) << "the window did not appear with the file's caption";
    wid = *window;
  }

  // Where the window stands on the screen, for pointer moves.
  void ReadPlace() {
    const auto geometry = x.Run(xdotool, {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), wid});
    ASSERT_TRUE(geometry.has_value());
    for (const QString& line : geometry->split(QLatin1Char('\n'))) {
      if (line.startsWith(QStringLiteral("X="))) left = line.mid(2).toInt();
      if (line.startsWith(QStringLiteral("Y="))) top = line.mid(2).toInt();
    }
  }

  QImage Photograph(const QString& name) {
    const QString path = home.filePath(name);
    EXPECT_TRUE(x.Run(import, {QStringLiteral("-window"), wid, path}).has_value());
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }

  // The first photo with a display area in it, whose top it sets: the
  // window may be mapped before its first paint.
  QImage PhotographOpened() {
    QImage photo;
    viewTop = -1;
    for (int i = 0; i < 50 && viewTop <= 0; ++i) {
      photo = Photograph(QStringLiteral("opened.png"));
      viewTop = photo.isNull() ? -1 : DisplayTop(photo);
      if (viewTop <= 0) Pause(200);
    }
    return photo;
  }

  // A point of the display area on the screen.
  QStringList At(int vx, int vy) const {
    return QStringList{QString::number(left + vx), QString::number(top + viewTop + vy)};
  }

  void Move(int vx, int vy) {
    ASSERT_TRUE(x.Run(xdotool, QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync")} + At(vx, vy)));
    Pause(60);
  }

  void Xdo(const QStringList& arguments) {
    ASSERT_TRUE(x.Run(xdotool, arguments)) << arguments.join(QLatin1Char(' ')).toStdString();
    Pause(300);
  }

  // File, Exit by its access keys; true once the program has ended. A save
  // whose file is already on disk may still be winding up, and until it has
  // the window takes no command: then Escape closes the menu and the keys
  // are given again.
  bool ExitByMenu() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), wid});
      Xdo({QStringLiteral("key"), QStringLiteral("alt+f")});
      Xdo({QStringLiteral("key"), QStringLiteral("x")});
      if (x.App().waitForFinished(3000)) return true;
      Xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    }
    return false;
  }

  QString xvfb;
  QString xdotool;
  QString import;
  QTemporaryDir home;
  // After home: the program ends before its folder goes.
  XSession x;
  QString wid;
  int left = 0;
  int top = 0;
  int viewTop = -1;
};

TEST_F(Skeinwright, PickDragFlipAndSaveUnderX) {
  const QString model = home.filePath(QStringLiteral("house.obj"));
  ASSERT_NO_FATAL_FAILURE(CopyIn(QStringLiteral(SKEIN_SOURCE_DIR "/data/sample.obj"), model));
  const std::vector<Vt> original = VtLines(model);
  ASSERT_EQ(original.size(), 23u);

  ASSERT_NO_FATAL_FAILURE(StartOn(model));
  ASSERT_NO_FATAL_FAILURE(FindMainWindow(QStringLiteral("Skeinwright V1\\.2 - \\[.*house\\.obj\\]")));
  ASSERT_NO_FATAL_FAILURE(ReadPlace());

  QImage photo = PhotographOpened();
  ASSERT_FALSE(photo.isNull());
  ASSERT_GT(viewTop, 0) << "no display area found in the photo";
  ASSERT_GE(photo.height(), viewTop + 500);
  // The door, U 0.06 .. 0.18 and V 0.74 .. 0.94 on 500 x 500: x 30 .. 90,
  // y 30 .. 130, black on white.
  EXPECT_EQ(CountInColumn(photo, viewTop, 30, 40, 120, 0x000000), 81);
  EXPECT_EQ(CountInColumn(photo, viewTop, 60, 40, 120, 0xFFFFFF), 81);

  // Pick the door, then drag it 100 pixels right and 50 down: U + 0.2, V - 0.1.
  Move(55, 75);
  Move(60, 80);
  Xdo({QStringLiteral("click"), QStringLiteral("1")});
  photo = Photograph(QStringLiteral("picked.png"));
  EXPECT_GT(CountInColumn(photo, viewTop, 30, 40, 120, 0xFF0000), 30) << "the door is not drawn as the selection";
  Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
  for (int step = 1; step <= 10; ++step) Move(60 + 10 * step, 80 + 5 * step);
  Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});

  // Edit, Flip Left/Right by its access key.
  Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), wid});
  Xdo({QStringLiteral("key"), QStringLiteral("alt+e")});
  Xdo({QStringLiteral("key"), QStringLiteral("f")});
  // File, Save by its access key: an open menu takes its access keys before
  // the window's one-key shortcuts (S alone shrinks the selection).
  Xdo({QStringLiteral("key"), QStringLiteral("alt+f")});
  Xdo({QStringLiteral("key"), QStringLiteral("s")});

  const std::vector<Vt> saved = SavedVtLines(model, [&](const std::vector<Vt>& lines) {
    return lines.size() == original.size() && lines[19].u != original[19].u;
  });
  ASSERT_EQ(saved.size(), original.size());
  for (size_t i = 0; i < 19; ++i) {
    EXPECT_NEAR(saved[i].u, original[i].u, 1e-6) << "vt " << i + 1;
    EXPECT_NEAR(saved[i].v, original[i].v, 1e-6) << "vt " << i + 1;
  }
  // Moved to U 0.26 .. 0.38, V 0.64 .. 0.84, then mirrored about U 0.32.
  const Vt door[] = {{0.38, 0.64}, {0.26, 0.64}, {0.26, 0.84}, {0.38, 0.84}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(saved[19 + i].u, door[i].u, 1e-6) << "door vt " << i;
    EXPECT_NEAR(saved[19 + i].v, door[i].v, 1e-6) << "door vt " << i;
  }

  // The window shows the door at its new place (x 130 .. 190, y 80 .. 180).
  photo = Photograph(QStringLiteral("saved.png"));
  EXPECT_GT(CountInColumn(photo, viewTop, 130, 90, 170, 0xFF0000), 30);
  EXPECT_EQ(CountInColumn(photo, viewTop, 30, 40, 120, 0xFFFFFF), 81);
  const QString caption = x.Run(xdotool, {QStringLiteral("getwindowname"), wid}).value_or(QString());
  EXPECT_EQ(caption, QStringLiteral("Skeinwright V1.2 - [") + model + QStringLiteral("]"));

  // File, Exit: nothing is unsaved, so it closes at once.
  ASSERT_TRUE(ExitByMenu()) << "the program did not exit";
  EXPECT_EQ(x.App().exitCode(), 0);
}

// The Visibility tool from the Tools menu by the keyboard, a background
// imported and two templates saved as PNG through the real file dialogs,
// whose file-name fields are typed into, and the options dialog: the first
// as offered, the second transparent and antialiased.
TEST_F(Skeinwright, HideAPieceImportABackgroundAndSaveATemplateUnderX) {
  const QString model = home.filePath(QStringLiteral("house.obj"));
  ASSERT_NO_FATAL_FAILURE(CopyIn(QStringLiteral(SKEIN_SOURCE_DIR "/data/sample.obj"), model));
  const QString background = home.filePath(QStringLiteral("blue.png"));
  QImage blue(64, 48, QImage::Format_RGB32);
  blue.fill(QColor(0, 0, 255));
  ASSERT_TRUE(blue.save(background, "PNG"));
  const QString templ = home.filePath(QStringLiteral("template.png"));

  ASSERT_NO_FATAL_FAILURE(StartOn(model));
  ASSERT_NO_FATAL_FAILURE(FindMainWindow(QStringLiteral("Skeinwright V1\\.2 - \\[.*house\\.obj\\]")));

  const auto keys = [&](const QString& target, const QStringList& sequence) {
    Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), target});
    for (const QString& key : sequence) Xdo({QStringLiteral("key"), key});
  };
  // Types a full path into the dialog's file-name field, which has the focus
  // when the dialog opens, and accepts it.
  const auto answerDialog = [&](const QString& title, const QString& path) {
    const auto dialog = FindWindow(x, xdotool, QStringLiteral("^") + title + QStringLiteral("$"));
    ASSERT_TRUE(dialog.has_value()) << "no \"" << title.toStdString() << "\" dialog";
    Pause(500);
    Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), *dialog});
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
    Xdo({QStringLiteral("key"), QStringLiteral("Return")});
  };

  QImage photo = PhotographOpened();
  ASSERT_GT(viewTop, 0) << "no display area found in the photo";
  // The door, x 30 .. 90, y 30 .. 130, is drawn black.
  ASSERT_EQ(CountInColumn(photo, viewTop, 30, 40, 120, 0x000000), 81);

  // Tools, Visibility: the first item of the menu.
  keys(wid, {QStringLiteral("alt+t"), QStringLiteral("Return")});
  const auto tool = FindWindow(x, xdotool, QStringLiteral("^Visibility$"));
  ASSERT_TRUE(tool.has_value()) << "the Visibility tool did not show";
  // A click on the first row gives the list the keyboard; the door is the
  // last row: choosing it selects the piece, Space unchecks it.
  Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), *tool, QStringLiteral("60"),
       QStringLiteral("36")});
  Xdo({QStringLiteral("click"), QStringLiteral("1")});
  keys(*tool, {QStringLiteral("End")});
  photo = Photograph(QStringLiteral("door-selected.png"));
  EXPECT_GT(CountInColumn(photo, viewTop, 30, 40, 120, 0xFF0000), 30) << "the row did not select the door";
  keys(*tool, {QStringLiteral("space")});
  photo = Photograph(QStringLiteral("door-hidden.png"));
  // Its lines are gone; only the dotted selection frame stays.
  EXPECT_EQ(CountInBox(photo, viewTop, 28, 28, 92, 132, 0xFF0000), 0);
  EXPECT_LT(CountInColumn(photo, viewTop, 30, 40, 120, 0x000000), 60);
  // The front wall, x 125 .. 225, y 250 .. 350, is still there.
  EXPECT_EQ(CountInColumn(photo, viewTop, 125, 260, 340, 0x000000), 81);

  // Background, Import Image.
  keys(wid, {QStringLiteral("alt+b"), QStringLiteral("i")});
  answerDialog(QStringLiteral("Open"), background);
  for (int i = 0; i < 50; ++i) {
    photo = Photograph(QStringLiteral("background.png"));
    if ((photo.pixel(450, viewTop + 495) & 0xFFFFFF) == 0x0000FF) break;
    Pause(200);
  }
  // Stretched over the whole display area, under the wireframe (the tool
  // window stands over the middle of its lower half).
  EXPECT_EQ(photo.pixel(2, viewTop + 2) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(photo.pixel(497, viewTop + 497) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(CountInColumn(photo, viewTop, 125, 260, 340, 0x000000), 81);

  // File, Save Template; Enter takes the options dialog's first offer.
  const auto answerOptions = [&](const QStringList& sequence) {
    const auto dialog = FindWindow(x, xdotool, QStringLiteral("^Template Options$"));
    ASSERT_TRUE(dialog.has_value()) << "no \"Template Options\" dialog";
    Pause(500);
    keys(*dialog, sequence);
  };
  keys(wid, {QStringLiteral("alt+f"), QStringLiteral("t")});
  answerDialog(QStringLiteral("Save As"), templ);
  answerOptions({QStringLiteral("Return")});
  QImage saved;
  for (int i = 0; i < 50 && saved.isNull(); ++i) {
    Pause(200);
    saved = QImage(templ).convertToFormat(QImage::Format_RGB32);
  }
  ASSERT_FALSE(saved.isNull()) << "no template was written";
  EXPECT_EQ(saved.size(), QSize(500, 500));
  // White corners: no background and nothing else of the window.
  for (const QPoint corner : {QPoint(0, 0), QPoint(499, 0), QPoint(0, 499), QPoint(499, 499)}) {
    EXPECT_EQ(saved.pixel(corner) & 0xFFFFFF, 0xFFFFFFu) << corner.x() << ", " << corner.y();
  }
  int black = 0;
  int other = 0;
  for (int y = 0; y < 500; ++y) {
    for (int px = 0; px < 500; ++px) {
      const QRgb c = saved.pixel(px, y) & 0xFFFFFF;
      black += c == 0x000000 ? 1 : 0;
      other += c != 0x000000 && c != 0xFFFFFF ? 1 : 0;
    }
  }
  EXPECT_GT(black, 1000);
  EXPECT_EQ(other, 0) << "the hidden, selected door or the background is in the template";
  // The front wall's corners, (125, 250) and (225, 350), are drawn; the door is not.
  EXPECT_EQ(saved.pixel(125, 250) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(saved.pixel(225, 350) & 0xFFFFFF, 0x000000u);
  int door = 0;
  for (int y = 40; y <= 120; ++y) door += (saved.pixel(30, y) & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
  EXPECT_EQ(door, 81);

  // Again, transparent and antialiased: the options dialog by its access keys.
  const QString smooth = home.filePath(QStringLiteral("smooth.png"));
  keys(wid, {QStringLiteral("alt+f"), QStringLiteral("t")});
  answerDialog(QStringLiteral("Save As"), smooth);
  answerOptions({QStringLiteral("alt+t"), QStringLiteral("alt+a"), QStringLiteral("Return")});
  QImage alpha;
  for (int i = 0; i < 50 && alpha.isNull(); ++i) {
    Pause(200);
    alpha = QImage(smooth);
  }
  ASSERT_FALSE(alpha.isNull()) << "no transparent template was written";
  ASSERT_TRUE(alpha.hasAlphaChannel());
  alpha = alpha.convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(alpha.size(), QSize(500, 500));
  int clear = 0;
  int strong = 0;
  int partial = 0;
  int coloured = 0;
  for (int y = 0; y < 500; ++y) {
    for (int px = 0; px < 500; ++px) {
      const QRgb c = alpha.pixel(px, y);
      clear += qAlpha(c) == 0 ? 1 : 0;
      strong += qAlpha(c) >= 128 ? 1 : 0;
      partial += qAlpha(c) > 0 && qAlpha(c) < 255 ? 1 : 0;
      coloured += qAlpha(c) > 0 && (c & 0xFFFFFF) != 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(qAlpha(alpha.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(alpha.pixel(300, 300)), 0) << "inside the front wall";
  EXPECT_GT(clear, 200000);
  // One-pixel smooth lines between pixel centres share their ink out.
  EXPECT_GT(strong, 1000) << "the lines";
  EXPECT_GT(partial, 300) << "antialiased edges";
  EXPECT_EQ(coloured, 0) << "only black lines: the hidden door stays out";

  // Nothing was changed, so Exit closes at once.
  ASSERT_TRUE(ExitByMenu()) << "the program did not exit";
  EXPECT_EQ(x.App().exitCode(), 0);
}

// A real file without g lines opens by islands: one island picked in the
// view, dragged, and saved; only its `vt` lines move.
TEST_F(Skeinwright, PickAndDragAnIslandOfAFileWithoutGroupsUnderX) {
  const QString corpusFile = QStringLiteral(SKEIN_CORPUS_DIR "/mikedh__trimesh__wallhole.obj");
  if (!QFileInfo::exists(corpusFile)) GTEST_SKIP() << "corpus not present";
  const QString model = home.filePath(QStringLiteral("wallhole.obj"));
  ASSERT_NO_FATAL_FAILURE(CopyIn(corpusFile, model));
  const std::vector<Vt> original = VtLines(model);
  ASSERT_EQ(original.size(), 92u);

  ASSERT_NO_FATAL_FAILURE(StartOn(model));
  // Its faces continued over backslashed lines are told as problems in one box.
  const auto problems = FindWindow(x, xdotool, QStringLiteral("^Skeinwright$"));
  ASSERT_TRUE(problems.has_value()) << "no box told the file's problems";
  ASSERT_TRUE(x.Run(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), *problems}));
  ASSERT_TRUE(x.Run(xdotool, {QStringLiteral("key"), QStringLiteral("Return")}));
  ASSERT_NO_FATAL_FAILURE(FindMainWindow(QStringLiteral("Skeinwright V1\\.2 - \\[.*wallhole\\.obj\\]")));
  ASSERT_NO_FATAL_FAILURE(ReadPlace());
  QImage photo = PhotographOpened();
  ASSERT_FALSE(photo.isNull());
  ASSERT_GT(viewTop, 0) << "no display area found in the photo";

  // The file's first face, on vt lines 1 to 8, is "island 1": U 0.29 .. 0.59,
  // V 0.41 .. 0.71, on 500 x 500 x 146 .. 293, y 146 .. 293. No other
  // island's bounds hold the point (0.44, 0.56), pixel (220, 220).
  EXPECT_EQ(CountInBox(photo, viewTop, 140, 140, 300, 300, 0xFF0000), 0);
  Move(215, 215);
  Move(220, 220);
  Xdo({QStringLiteral("click"), QStringLiteral("1")});
  photo = Photograph(QStringLiteral("picked.png"));
  EXPECT_GT(CountInBox(photo, viewTop, 140, 140, 300, 300, 0xFF0000), 100) << "the island is not drawn selected";
  // Dragged 50 pixels right: U + 0.1.
  Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
  for (int step = 1; step <= 10; ++step) Move(220 + 5 * step, 220);
  Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
  Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), wid});
  Xdo({QStringLiteral("key"), QStringLiteral("alt+f")});
  Xdo({QStringLiteral("key"), QStringLiteral("s")});

  const std::vector<Vt> saved =
      SavedVtLines(model, [&](const std::vector<Vt>& lines) { return lines.size() == original.size(); });
  ASSERT_EQ(saved.size(), original.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    const double du = i < 8 ? 0.1 : 0.0;
    EXPECT_NEAR(saved[i].u, original[i].u + du, 1e-6) << "vt " << i + 1;
    EXPECT_NEAR(saved[i].v, original[i].v, 1e-6) << "vt " << i + 1;
  }

  ASSERT_TRUE(ExitByMenu()) << "the program did not exit";
  EXPECT_EQ(x.App().exitCode(), 0);
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The wheel zooms about the pointer; a piece picked and dragged in the
// zoomed view moves by the view's scale, and Ctrl+Z takes the drag back.
TEST_F(Skeinwright, ZoomWithTheWheelDragAndUndoUnderX) {
  const QString model = home.filePath(QStringLiteral("house.obj"));
  ASSERT_NO_FATAL_FAILURE(CopyIn(QStringLiteral(SKEIN_SOURCE_DIR "/data/sample.obj"), model));

  ASSERT_NO_FATAL_FAILURE(StartOn(model));
  ASSERT_NO_FATAL_FAILURE(FindMainWindow(QStringLiteral("Skeinwright V1\\.2 - \\[.*house\\.obj\\]")));
  ASSERT_NO_FATAL_FAILURE(ReadPlace());
  QImage photo = PhotographOpened();
  ASSERT_GT(viewTop, 0) << "no display area found in the photo";
  ASSERT_GE(photo.height(), viewTop + 500);
  // The door, x 30 .. 90 and y 30 .. 130 on 500 x 500, black.
  ASSERT_EQ(CountInColumn(photo, viewTop, 30, 40, 120, 0x000000), 81);
  // The display area of a photo, without the status line under it.
  const auto displayArea = [&](const QImage& p) { return p.copy(0, viewTop, 500, 500); };

  // Two notches up at the door's middle (60, 80): 1.5625 times about it, so
  // the door's edges move to x 13 and 106, y 1 and 158.
  Move(55, 75);
  Move(60, 80);
  Xdo({QStringLiteral("click"), QStringLiteral("4")});
  Xdo({QStringLiteral("click"), QStringLiteral("4")});
  photo = Photograph(QStringLiteral("zoomed.png"));
  EXPECT_EQ(CountInColumn(photo, viewTop, 13, 10, 150, 0x000000), 141) << "the door's left edge is not at x 13";
  EXPECT_EQ(CountInColumn(photo, viewTop, 106, 10, 150, 0x000000), 141) << "the door's right edge is not at x 106";
  EXPECT_EQ(CountInColumn(photo, viewTop, 30, 10, 150, 0xFFFFFF), 141);

  // Pick the door; the picture before the drag.
  Xdo({QStringLiteral("click"), QStringLiteral("1")});
  const QImage beforeDrag = displayArea(Photograph(QStringLiteral("picked.png")));
  EXPECT_GT(CountInColumn(beforeDrag, 0, 13, 10, 150, 0xFF0000), 60) << "the door is not drawn as the selection";

  // Drag it 100 pixels right: at 1.5625 times that is 0.128 U, so its left
  // edge lands on x 113.
  Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
  for (int step = 1; step <= 10; ++step) Move(60 + 10 * step, 80);
  Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
  const QImage dragged = displayArea(Photograph(QStringLiteral("dragged.png")));
  EXPECT_GT(CountInColumn(dragged, 0, 113, 10, 150, 0xFF0000), 60) << "the door did not move to x 113";
  EXPECT_EQ(CountInColumn(dragged, 0, 13, 10, 150, 0xFF0000), 0);
  EXPECT_NE(dragged, beforeDrag);

  // Ctrl+Z takes the whole drag back: the picture is the one before it, and
  // with nothing left unsaved File, Exit closes at once.
  Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), wid});
  Xdo({QStringLiteral("key"), QStringLiteral("ctrl+z")});
  const QImage undone = displayArea(Photograph(QStringLiteral("undone.png")));
  EXPECT_EQ(undone, beforeDrag) << "the picture after Ctrl+Z differs from the one before the drag";
  ASSERT_TRUE(ExitByMenu()) << "the program did not exit, or asked to save";
  EXPECT_EQ(x.App().exitCode(), 0);
}
