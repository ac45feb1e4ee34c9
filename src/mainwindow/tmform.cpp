#include "mainwindow/tmform.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QShowEvent>
#include <QStatusBar>
#include <QUrl>

#include <exception>
#include <new>

#include "document/objfile.h"
#include "mainwindow/backgroundwork.h"
#include "mainwindow/busycursor.h"
#include "mainwindow/loadmessages.h"
#include "mru/MruMenu.h"
#include "platform/canvas.h"

TSkeinview::TSkeinview(Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), prompts_(prompts) {
  setObjectName(QStringLiteral("Skeinview"));
  OpenDialog1.Title = QStringLiteral("Open");
  OpenDialog1.Filter = QStringLiteral("Wavefront (*.OBJ)|*.OBJ");
  OpenDialog1.DefaultExt = QStringLiteral("OBJ");
  OpenDialog1.MustExist = true;
  SaveDialog1.Title = QStringLiteral("Save As");
  SaveDialog1.Filter = QStringLiteral("Wavefront (*.OBJ)|*.OBJ");
  SaveDialog1.DefaultExt = QStringLiteral("OBJ");
  SaveDialog1.OverwritePrompt = false;
  // Two more formats than the classic five, which keep their places.
  const QString images = QStringLiteral(
      "Tagged Image Format (*.TIF)|*.TIF|JPEG (*.JPG)|*.JPG|Compuserve GIF (*.GIF)|*.GIF|"
      "Windows Bitmap (*.BMP)|*.BMP|Zsoft PaintBrush (*.PCX)|*.PCX|PNG (*.PNG)|*.PNG|"
      "Truevision TGA (*.TGA)|*.TGA");
  OpenBackDialog.Filter = images;
  OpenBackDialog.DefaultExt = QStringLiteral("TIF");
  OpenBackDialog.MustExist = true;
  // Templates may also be vector drawings.
  SaveBMPDialog.Filter =
      images + QStringLiteral("|Scalable Vector Graphics (*.SVG)|*.SVG|Portable Document Format (*.PDF)|*.PDF");
  SaveBMPDialog.DefaultExt = QStringLiteral("TIF");
  SaveBMPDialog.OverwritePrompt = true;
  OpenInfuseDialog.Filter = QStringLiteral("Wavefront OBJ (*.OBJ)|*.OBJ");
  OpenInfuseDialog.DefaultExt = QStringLiteral("OBJ");
  OpenInfuseDialog.MustExist = true;

  CreateMenus();
  LoadViewSettings();
  RecentFiles = new TMruMenu(this);
  RecentFiles->SetCompany(QStringLiteral("Skeinview"));
  RecentFiles->SetProduct(QStringLiteral("Skeinview"));
  RecentFiles->SetVersion(QStringLiteral("V1.0"));
  RecentFiles->SetAfterItem(Exit1);
  RecentFiles->SetBeforeItem(N1);
  RecentFiles->SetOnClick([this](const QString& fileName) { Guarded([&] { RecentFileClick(fileName); }, QStringLiteral("open ") + fileName); });
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  statusBar()->setSizeGripEnabled(false);

  backCanvas_ = std::make_unique<Canvas>(BackBuffer);
  DisplayArea = new UVView(*this, this);
  setCentralWidget(DisplayArea);
  resize(sizeHint());

  setWindowTitle(kUntitledCaption);
  setAcceptDrops(true);
  UpdateMenuItems();
  Background1Click();
}

void TSkeinview::UpdateMenuItems() {
  File1Click();
  Edit1Click();
  View1Click();
  Tools1Click();
}

TSkeinview::~TSkeinview() {
  // The selection is a group of the document: drop it first.
  Selection = nullptr;
  // The view reports focus and keys to this window, which is half gone once
  // QWidget's destructor hides the children: the view goes while all of it
  // is still here.
  delete DisplayArea;
  DisplayArea = nullptr;
}

void TSkeinview::AttachForms(TVisibilityForm* visibility, TAboutForm* about, TSizeForm* size,
                             TPositionForm* position) {
  VisibilityForm = visibility;
  AboutForm = about;
  SizeForm = size;
  PositionForm = position;
}

void TSkeinview::SetCommandLine(const QStringList& arguments) { commandLine_ = arguments; }

QString TSkeinview::CaptionFor(const QString& path) {
  return QStringLiteral("Skeinwright V1.2 - [") + path + QStringLiteral("]");
}

void TSkeinview::Guarded(const std::function<void()>& handler, const QString& activity) {
  // While work runs only events that are not input get here (a close from
  // the window manager, a drop); they are dropped: the work owns the document.
  if (busy_) return;
  try {
    handler();
  } catch (const std::bad_alloc&) {
    prompts_.ShowError(OutOfMemoryText(activity));
  } catch (const std::exception& e) {
    prompts_.ShowError(QString::fromUtf8(e.what()));
  } catch (...) {
    prompts_.ShowError(QStringLiteral("An unknown error occurred."));
  }
}

void TSkeinview::RunWork(const QString& text, bool cancellable, const std::function<void(WorkControl&)>& work) {
  BusyCursor pointer;
  busy_ = true;
  try {
    RunWithProgress(this, text, cancellable, ProgressDelay, [&](WorkControl& control) {
      if (WorkStartHook) WorkStartHook();
      work(control);
    });
  } catch (...) {
    busy_ = false;
    throw;
  }
  busy_ = false;
  if (resizedWhileBusy_) {
    resizedWhileBusy_ = false;
    Guarded([this] { FormResize(); });
  }
}

void TSkeinview::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_ || event->spontaneous()) return;
  shown_ = true;
  Guarded([this] { FormShow(); }, QStringLiteral("open ") + commandLine_.join(QLatin1Char(' ')));
}

void TSkeinview::FormShow() {
  if (commandLine_.isEmpty()) return;
  // The shell splits a path with blanks when it passes it unquoted.
  QString path = commandLine_.join(QLatin1Char(' '));
  // The caption and the recent-files list need a path that stays usable.
  if (QDir::isRelativePath(path)) path = QDir::current().absoluteFilePath(path);
  OpenDialog1.FileName = path;
  LoadDocument();
}

bool TSkeinview::FormCloseQuery() { return !PromptSaveChanges(); }

void TSkeinview::closeEvent(QCloseEvent* event) {
  bool allow = false;
  Guarded([&] { allow = FormCloseQuery(); });
  if (allow) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TSkeinview::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TSkeinview::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  event->acceptProposedAction();
  Guarded([&] { DropFiles(paths); }, paths.isEmpty() ? QString() : QStringLiteral("open ") + paths.front());
}
