// The UV view: everything is drawn into BackBuffer; painting only copies it.
#include <QStatusBar>

#include <algorithm>

#include "document/objfile.h"
#include "mainwindow/busycursor.h"
#include "mainwindow/pixelmapping.h"
#include "mainwindow/tmform.h"
#include "platform/canvas.h"
#include "tools/posdlg.h"

namespace {

QRect ToQRect(const PixelRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

}  // namespace

PixelRect TSkeinview::DisplayRect() const { return {0, 0, DisplayArea->width(), DisplayArea->height()}; }

PixelRect TSkeinview::UVBoxToRect(double minU, double minV, double maxU, double maxV) const {
  return ::UVBoxToRect(DisplayArea->width(), DisplayArea->height(), minU, minV, maxU, maxV);
}

PixelRect TSkeinview::GroupRect(OBJGroup& group) {
  const UVBounds b = group.GetBounds();
  return UVBoxToRect(b.MinU, b.MinV, b.MaxU, b.MaxV);
}

const QImage& TSkeinview::ScreenImage() const { return dragFeedback_ ? screen_ : BackBuffer; }

void TSkeinview::EndDragFeedback() {
  if (!dragFeedback_) return;
  dragFeedback_ = false;
  screen_ = QImage();
  DisplayArea->update();
}

void TSkeinview::RenderView() {
  EndDragFeedback();
  const PixelRect r = DisplayRect();
  const QSize size(std::max(r.Right, 0), std::max(r.Bottom, 0));
  if (BackBuffer.size() != size) BackBuffer = QImage(size, QImage::Format_RGB32);
  if (BackBuffer.isNull()) return;
  backCanvas_->SetPenMode(Canvas::PenMode::Copy);
  backCanvas_->SetPenColor(kWhite);
  backCanvas_->FillRect(r, kWhite);
  if (!Background.isNull() && !BackgroundHidden) {
    switch (BackgroundMode) {
      case bmDontStretch:
        backCanvas_->DrawImage(0, 0, Background);
        break;
      case bmStretch:
      case bmStretchPreserve:
        backCanvas_->StretchImage(r, Background);
        break;
      case bmNone:
        break;
    }
  }
  if (Document) {
    Document->Draw(*backCanvas_, r);
    // Also for a hidden selection: its lines are not drawn but its frame is.
    if (Selection) {
      const UVBounds b = Selection->GetBounds();
      ToggleSelectionFrame(b.MinU, b.MinV, b.MaxU, b.MaxV);
    }
  }
}

void TSkeinview::RedrawGroup(OBJGroup* group) {
  if (group == nullptr) return;
  EndDragFeedback();
  // With the pen RenderView left: black, or red while the group is selected.
  if (!BackBuffer.isNull()) group->Draw(*backCanvas_, DisplayRect());
  DisplayArea->update();
}

void TSkeinview::ToggleSelectionFrame(double minU, double minV, double maxU, double maxV) {
  EndDragFeedback();
  const PixelRect rect = UVBoxToRect(minU, minV, maxU, maxV);
  if (!BackBuffer.isNull()) backCanvas_->DrawFocusRect(rect);
  DisplayArea->update(ToQRect(rect).intersected(DisplayArea->rect()));
}

void TSkeinview::ViewResized() {
  Guarded([this] { FormResize(); });
}

void TSkeinview::FormResize() {
  if (!Background.isNull() && BackgroundMode == bmStretchPreserve) {
    const double ratio = static_cast<double>(Background.height()) / Background.width();
    const int wanted = TruncToPixel(DisplayArea->width() * ratio);
    // The nested resize this causes finds the height right and stops here.
    if (wanted != DisplayArea->height()) resize(width(), height() + wanted - DisplayArea->height());
  }
  {
    BusyCursor busy;
    RenderView();
    DisplayArea->update();
    if (PositionForm != nullptr && PositionForm->isVisible()) RefreshPositionTool();
  }
  DisplayArea->unsetCursor();
}
