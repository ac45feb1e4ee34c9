// File, Save Template: the wireframe alone, at the size of the display area.
#include "document/objfile.h"
#include "mainwindow/busycursor.h"
#include "mainwindow/tmform.h"
#include "platform/templateimage.h"

void TSkeinview::SaveBMP1Click() {
  if (!Document) return;
  const std::optional<QString> chosen = prompts_.GetSaveFileName(SaveBMPDialog);
  if (!chosen) return;
  SaveBMPDialog.FileName = *chosen;
  const PixelRect r = DisplayRect();
  BusyCursor busy;
  // Throws with the reason; the file is replaced only by a complete one.
  TemplateOptions options;
  options.Width = r.Right - r.Left;
  options.Height = r.Bottom - r.Top;
  SaveTemplate(*Document, options, *chosen);
}
