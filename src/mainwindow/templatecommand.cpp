// File, Save Template: the file name, then how to draw it, then the picture
// or drawing.
#include "document/objfile.h"
#include "mainwindow/busycursor.h"
#include "mainwindow/templateoptionsform.h"
#include "mainwindow/tmform.h"
#include "platform/settingsstore.h"
#include "platform/templateimage.h"
#include "platform/templatesettings.h"

#include <algorithm>

void TSkeinview::SaveBMP1Click() {
  if (!Document) return;
  const std::optional<QString> chosen = prompts_.GetSaveFileName(SaveBMPDialog);
  if (!chosen) return;
  SaveBMPDialog.FileName = *chosen;

  // The options last accepted; the first time, the defaults at the size of
  // the display area.
  const PixelRect r = DisplayRect();
  const QSize display(r.Right - r.Left, r.Bottom - r.Top);
  TemplateOptions fallback;
  fallback.Width = std::clamp(display.width(), 1, TemplateOptions::kMaxSide);
  fallback.Height = std::clamp(display.height(), 1, TemplateOptions::kMaxSide);
  SettingsStore store;
  store.OpenKey(kTemplateSettingsKey);
  TTemplateOptionsForm form(this);
  form.SetSource(Document.get(), Background, display);
  form.SetFileName(*chosen);
  form.SetOptions(ReadTemplateOptions(store, fallback));
  if (prompts_.RunModal(form) != QDialog::Accepted) return;
  const TemplateOptions options = form.Options();
  WriteTemplateOptions(store, form.OptionsToRemember());
  // A store that cannot be written only forgets the options.
  store.Sync();

  BusyCursor busy;
  // Throws with the reason; the file is replaced only by a complete one.
  SaveTemplate(*Document, options, *chosen, Background);
}
