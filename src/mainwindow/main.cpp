// Program entry: the application, its five forms, the message loop.
#include <QApplication>

#include <cstdio>
#include <exception>

#include "mainwindow/displaycheck.h"
#include "mainwindow/tmform.h"
#include "platform/fileassociation.h"
#include "platform/qtprompts.h"
#include "tools/about.h"
#include "tools/lpform.h"
#include "tools/posdlg.h"
#include "tools/size.h"

int main(int argc, char** argv) {
  // Asked before QApplication exists, because Qt ends the process itself when it cannot reach a
  // display. No message box is possible yet, so the reason goes to stderr.
  const std::string missing = MissingDisplayReason();
  if (!missing.empty()) {
    std::fprintf(stderr, "%s\n", missing.c_str());
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Skeinwright"));
  try {
    // Declared before the window, so it is destroyed after it.
    QtPrompts prompts(nullptr);
    TSkeinview Skeinview(prompts);
    // The other forms belong to the main window and stay on top of it.
    auto* VisibilityForm = new TVisibilityForm(Skeinview, &Skeinview);
    auto* AboutForm = new TAboutForm(&Skeinview);
    auto* SizeForm = new TSizeForm(&Skeinview);
    auto* PositionForm = new TPositionForm(Skeinview, &Skeinview);
    Skeinview.AttachForms(VisibilityForm, AboutForm, SizeForm, PositionForm);
    WriteFileAssociation(QCoreApplication::applicationFilePath());
    Skeinview.SetCommandLine(QCoreApplication::arguments().mid(1));
    Skeinview.show();
    return QApplication::exec();
  } catch (const std::exception& e) {
    // Unwinding has already destroyed prompts and the main window, so a new QtPrompts without a
    // parent shows the message. The application object lives outside the try block and still
    // exists here.
    QtPrompts(nullptr).ShowError(QString::fromUtf8(e.what()));
    return 1;
  }
}
