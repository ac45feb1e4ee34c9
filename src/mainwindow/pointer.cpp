// Picking, dragging and the status line.
#include <QStatusBar>

#include "document/objfile.h"
#include "mainwindow/pixelmapping.h"
#include "mainwindow/statusline.h"
#include "mainwindow/tmform.h"
#include "platform/canvas.h"
#include "tools/posdlg.h"

namespace {

Qt::CursorShape CursorOf(GrabZone zone) {
  switch (zone) {
    case gzNone:
      break;
    case gzMove:
      return Qt::SizeAllCursor;
    case gzTop:
    case gzBottom:
      return Qt::SizeVerCursor;
    case gzLeft:
    case gzRight:
      return Qt::SizeHorCursor;
    case gzTopLeft:
    case gzBottomRight:
      return Qt::SizeFDiagCursor;
    case gzTopRight:
    case gzBottomLeft:
      return Qt::SizeBDiagCursor;
  }
  return Qt::ArrowCursor;
}

// The pixels an outline of a box can touch; one pixel wider on every side,
// because truncation toward zero folds -1 < x < 1 onto pixel 0.
QRect OutlineArea(const PixelRect& r) {
  return QRect(QPoint(r.Left - 1, r.Top - 1), QPoint(r.Right + 1, r.Bottom + 1));
}

}  // namespace

void TSkeinview::ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  if (panning_) return;
  // Not while a piece is dragged: its pixel steps assume a fixed mapping.
  if (StartsPan(button) && !Dragging) {
    panning_ = true;
    panButton_ = button;
    panLastX_ = x;
    panLastY_ = y;
    DisplayArea->setCursor(Qt::ClosedHandCursor);
    return;
  }
  Guarded([&] { FormMouseDown(button, shift, x, y); });
}

void TSkeinview::ViewMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  if (panning_) {
    Guarded([&] {
      PanView(x - panLastX_, y - panLastY_);
      panLastX_ = x;
      panLastY_ = y;
      ShowStatus(x, y);
    });
    return;
  }
  Guarded([&] { Image1MouseMove(shift, x, y); });
}

void TSkeinview::ViewMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  if (panning_) {
    if (button == panButton_) {
      panning_ = false;
      DisplayArea->unsetCursor();
    }
    return;
  }
  Guarded([&] { FormMouseUp(button, shift, x, y); });
}

GrabZone TSkeinview::GrabZoneAt(OBJGroup& group, int x, int y) {
  return GrabZoneOfRect(GroupRect(group), x, y);
}

void TSkeinview::ChangeSelection(const std::string& name) {
  if (!Document) return;
  if (Selection != nullptr) {
    // The frame comes off first: redrawn lines under it would be inverted by
    // taking it off afterwards.
    const UVBounds b = Selection->GetBounds();
    ToggleSelectionFrame(b.MinU, b.MinV, b.MaxU, b.MaxV);
    Selection->Selected = false;
    RedrawGroup(Selection);
  }
  // The empty name means the entire UV, even in a file with a nameless group.
  Selection = name.empty() ? nullptr : Document->FindGroup(name);
  if (Selection != nullptr) {
    Selection->Selected = true;
    RedrawGroup(Selection);
    const UVBounds b = Selection->GetBounds();
    ToggleSelectionFrame(b.MinU, b.MinV, b.MaxU, b.MaxV);
  }
  RefreshPositionTool();
  ShowStatus(-1, -1);
}

void TSkeinview::SelectGroupAt(OBJGroup* start, int x, int y) {
  const ViewTransform view = ViewMap();
  OBJGroup* g = Document->GroupAt(start, view.U(x), view.V(y));
  const std::string name = g != nullptr ? g->Name : std::string();
  ChangeSelection(name);
  SelectRow(name);
}

void TSkeinview::FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  if (button != Qt::LeftButton) return;
  Dragging = false;
  dragMoved_ = false;
  dragRefusal_.reset();
  if (!Document) return;
  // Searching from the selection keeps a pressed selected piece selected.
  SelectGroupAt(Selection, x, y);
  if (Selection != nullptr && GrabZoneAt(*Selection, x, y) != gzNone) {
    PressX = LastX = x;
    PressY = LastY = y;
    Dragging = true;
  }
}

void TSkeinview::Image1MouseMove(Qt::KeyboardModifiers, int x, int y) {
  ShowStatus(x, y);
  if (Selection == nullptr) {
    DisplayArea->setCursor(Qt::ArrowCursor);
    return;
  }
  if (Dragging && Grab != gzNone) {
    DragStep(x, y);
    return;
  }
  // Right after a press that armed a drag, Grab may still be gzNone: this
  // move only finds the zone and the drag begins with the next one.
  Grab = GrabZoneAt(*Selection, x, y);
  DisplayArea->setCursor(CursorOf(Grab));
}

void TSkeinview::DragStep(int x, int y) {
  const PixelRect r = DisplayRect();
  if (r.Right <= 0 || r.Bottom <= 0) return;
  const ViewTransform view = ViewMap();
  if (!dragFeedback_) {
    // The window's own surface for the length of the drag.
    screen_ = BackBuffer.copy();
    dragFeedback_ = true;
  }
  Canvas screen(screen_);
  screen.SetPenMode(Canvas::PenMode::Xor);
  screen.SetPenColor(kBlack);
  // Takes off the previous step's outline; at the first step it turns the
  // rendered red lines black.
  Selection->Draw(screen, view);
  if (!dragMoved_) {
    // The whole drag, however many steps, is one step of the history.
    dragBefore_ = KeepValues(Selection);
    dragCaption_ = (Grab == gzMove ? "Move " : "Stretch ") + Selection->Name;
  }
  const double du = (x - LastX) / view.ScaleX;
  const double dv = -((y - LastY) / view.ScaleY);
  const UVBounds before = Selection->GetBounds();
  const DragBounds moved = DragZone(Grab, {before.MinU, before.MinV, before.MaxU, before.MaxV}, du, dv);
  if (Selection->SetBounds(moved.MinU, moved.MinV, moved.MaxU, moved.MaxV)) {
    dragMoved_ = true;
  } else if (!dragRefusal_) {
    // Reported once, on release: a message box amid the drag would end it.
    dragRefusal_ = EditOutcome(*Document, Selection, false);
  }
  if (PositionForm != nullptr && PositionForm->isVisible()) RefreshPositionTool();
  Selection->Draw(screen, view);
  const UVBounds after = Selection->GetBounds();
  const QRect dirty = OutlineArea(UVBoxToRect(before.MinU, before.MinV, before.MaxU, before.MaxV)) |
                      OutlineArea(UVBoxToRect(after.MinU, after.MinV, after.MaxU, after.MaxV));
  DisplayArea->update(dirty.intersected(DisplayArea->rect()));
  LastX = x;
  LastY = y;
}

void TSkeinview::FormMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  if (button != Qt::LeftButton || !Document) return;
  FinishDrag(x, y);
  if (dragRefusal_) {
    const EditResult refused = *dragRefusal_;
    dragRefusal_.reset();
    // The feedback of the refused steps comes off.
    RenderView();
    DisplayArea->update();
    ReportRefusal(dragCaption_, refused);
  }
}

void TSkeinview::FinishDrag(int x, int y) {
  if (x == PressX && y == PressY) {
    // A click without movement steps on to the next piece under the pointer.
    const bool moved = Dragging && dragMoved_;
    SelectGroupAt(Document->NextVisibleGroup(Selection), x, y);
    Dragging = false;
    // Drag steps that ended back at the press pixel have still changed the
    // piece (a left band dragged across and back stays mirrored), so the
    // change is recorded and the stale picture rendered anew.
    if (moved) {
      dragMoved_ = false;
      RecordStep(dragCaption_, std::move(dragBefore_));
      dragBefore_.reset();
      RenderView();
      DisplayArea->update();
    }
    return;
  }
  if (Dragging) {
    const bool moved = dragMoved_;
    Dragging = false;
    dragMoved_ = false;
    if (Selection != nullptr && moved) {
      RecordStep(dragCaption_, std::move(dragBefore_));
      dragBefore_.reset();
      RefreshPositionTool();
      RenderView();
      DisplayArea->update();
    }
  }
}

void TSkeinview::ShowStatus(int x, int y) {
  const std::string name = Selection != nullptr ? Selection->Name : std::string("[Entire UV]");
  if (x < 0 || y < 0) {
    x = StatusX;
    y = StatusY;
  } else {
    StatusX = x;
    StatusY = y;
  }
  const ViewTransform view = ViewMap();
  const int h = DisplayArea->height();
  const std::string text = FormatStatusLine(x, h - y, view.U(x), view.V(y), name);
  statusBar()->showMessage(QString::fromUtf8(text));
}
