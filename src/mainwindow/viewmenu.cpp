// View menu, zoom and pan: where the unit square lies on the display area.
// Every change of the view ends with one render.
#include <QAction>

#include <cmath>

#include "document/objfile.h"
#include "mainwindow/tmform.h"
#include "platform/settingsstore.h"
#include "tools/posdlg.h"

namespace {

const char* const kSettingsKey = "Software/Skeinview/Skeinview/V1.0";
const char* const kViewSubkey = "View";
const char* const kKeepSquareName = "Keep Square";

}  // namespace

ViewTransform TSkeinview::ViewMap() const {
  return Placed(BaseTransform(DisplayArea->width(), DisplayArea->height(), KeepSquare), Placement);
}

void TSkeinview::LoadViewSettings() {
  SettingsStore store;
  store.OpenKey(QString::fromLatin1(kSettingsKey));
  KeepSquare = store.ReadString(QString::fromLatin1(kViewSubkey), QString::fromLatin1(kKeepSquareName),
                                QStringLiteral("0")) == QLatin1String("1");
  KeepSquare1->setChecked(KeepSquare);
}

void TSkeinview::ViewChanged() {
  RenderView();
  DisplayArea->update();
  // Pixel values in the tool follow the view.
  if (PositionForm != nullptr && PositionForm->isVisible()) RefreshPositionTool();
}

void TSkeinview::ZoomView(double factor, int x, int y) {
  const ViewPlacement zoomed = ZoomedAbout(Placement, factor, x, y);
  if (zoomed == Placement) return;
  Placement = zoomed;
  ViewChanged();
  ShowStatus(x, y);
}

void TSkeinview::PanView(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  Placement.PanX += dx;
  Placement.PanY += dy;
  ViewChanged();
}

void TSkeinview::FrameBox(const UVBounds& box) {
  const ViewTransform base = BaseTransform(DisplayArea->width(), DisplayArea->height(), KeepSquare);
  Placement = Framing(base, Placement, DisplayArea->width(), DisplayArea->height(), box.MinU, box.MinV,
                      box.MaxU, box.MaxV);
  ViewChanged();
}

void TSkeinview::FrameAll1Click() {
  if (!Document) return;
  // No corners at all: nothing to fit.
  const UVBounds b = Document->GetBounds();
  if (b.Valid) FrameBox(b);
}

void TSkeinview::FrameSelection1Click() {
  if (!Document) return;
  // The entire UV is the selection when no piece is.
  const UVBounds b = Selection != nullptr ? Selection->GetBounds() : Document->GetBounds();
  if (b.Valid) FrameBox(b);
}

void TSkeinview::ResetView1Click() {
  Placement = ViewPlacement();
  ViewChanged();
}

void TSkeinview::KeepSquare1Click() {
  KeepSquare = KeepSquare1->isChecked();
  SettingsStore store;
  store.OpenKey(QString::fromLatin1(kSettingsKey));
  store.WriteString(QString::fromLatin1(kViewSubkey), QString::fromLatin1(kKeepSquareName),
                    KeepSquare ? QStringLiteral("1") : QStringLiteral("0"));
  // A store that cannot be written only forgets the choice for next time.
  store.Sync();
  ViewChanged();
}

void TSkeinview::UnitSquareBorder1Click() {
  UnitSquareBorder = UnitSquareBorder1->isChecked();
  ViewChanged();
}

bool TSkeinview::StartsPan(Qt::MouseButton button) const {
  return button == Qt::MiddleButton || (button == Qt::LeftButton && spaceDown_);
}

void TSkeinview::ViewWheel(int steps, int x, int y) {
  // The mapping stays put while a piece is dragged or the view panned.
  if (Dragging || panning_) return;
  Guarded([&] { ZoomView(std::pow(kZoomStep, steps), x, y); });
}

void TSkeinview::ViewSpaceKey(bool down) { spaceDown_ = down; }
