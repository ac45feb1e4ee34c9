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

// Where a stretched background lies: over the unit square.
QRectF UnitSquareArea(const ViewTransform& view) {
  return QRectF(QPointF(view.X(0), view.Y(1)), QPointF(view.X(1), view.Y(0)));
}

// A background at its own size sits at the top left of the display area
// when the view is the stretched unit square; it keeps that place on the
// map, so it is scaled and moved with the view. Products before quotients:
// at that view the area is exactly the picture's size.
QRectF DontStretchArea(const ViewTransform& view, const PixelRect& display, const QSize& picture) {
  const double w = display.Right - display.Left;
  const double h = display.Bottom - display.Top;
  if (w <= 0 || h <= 0) return {};
  return QRectF(view.X(0), view.Y(1), view.ScaleX * picture.width() / w, view.ScaleY * picture.height() / h);
}

// The border of 0..1, drawn as a face through the square's corners would be.
void DrawUnitSquareBorder(Canvas& canvas, const ViewTransform& view) {
  const int left = TruncToPixel(view.X(0));
  const int right = TruncToPixel(view.X(1));
  const int bottom = TruncToPixel(view.Y(0));
  const int top = TruncToPixel(view.Y(1));
  const int corners[] = {left, bottom, right, bottom, right, top, left, top};
  canvas.SetPenColor(kLightGrey);
  canvas.ClosedPolyline(corners, 4);
}

}  // namespace

PixelRect TSkeinview::DisplayRect() const { return {0, 0, DisplayArea->width(), DisplayArea->height()}; }

PixelRect TSkeinview::UVBoxToRect(double minU, double minV, double maxU, double maxV) const {
  return ::UVBoxToRect(ViewMap(), minU, minV, maxU, maxV);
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
  const ViewTransform view = ViewMap();
  if (!Background.isNull() && !BackgroundHidden) {
    switch (BackgroundMode) {
      case bmDontStretch:
        backCanvas_->StretchImageOver(DontStretchArea(view, r, Background.size()), Background);
        break;
      case bmStretch:
      case bmStretchPreserve:
        backCanvas_->StretchImageOver(UnitSquareArea(view), Background);
        break;
      case bmNone:
        break;
    }
  }
  if (Document) {
    if (UnitSquareBorder) DrawUnitSquareBorder(*backCanvas_, view);
    Document->Draw(*backCanvas_, view);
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
  if (!BackBuffer.isNull()) group->Draw(*backCanvas_, ViewMap());
  DisplayArea->update();
}

void TSkeinview::ToggleSelectionFrame(double minU, double minV, double maxU, double maxV) {
  EndDragFeedback();
  const PixelRect rect = UVBoxToRect(minU, minV, maxU, maxV);
  if (!BackBuffer.isNull()) backCanvas_->DrawFocusRect(rect);
  DisplayArea->update(ToQRect(rect).intersected(DisplayArea->rect()));
}

void TSkeinview::ViewResized() {
  // The document may be the worker's now: the picture is made again after.
  if (busy_) {
    resizedWhileBusy_ = true;
    return;
  }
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
