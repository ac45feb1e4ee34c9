// The main window: the open document, its UV view, the pointer interaction,
// the File and Edit commands and the seams to the tool windows.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/editcommands.h"
#include "document/piecemode.h"
#include "document/uvcanvas.h"
#include "document/uvhistory.h"
#include "mainwindow/grabzone.h"
#include "mainwindow/uvview.h"
#include "mainwindow/viewplacement.h"
#include "platform/prompts.h"
#include "tools/toolhost.h"

class Canvas;
class OBJFile;
class OBJGroup;
struct UVBounds;
class QAction;
class QActionGroup;
class QMenu;
class TAboutForm;
class TMruMenu;
class TPositionForm;
class TSizeForm;
class TVisibilityForm;
class WorkControl;

enum TBackgroundMode : uint8_t { bmNone = 0, bmDontStretch = 1, bmStretchPreserve = 2, bmStretch = 3 };

class TSkeinview final : public QMainWindow, public ToolHost, private UVViewEvents {
  Q_OBJECT

 public:
  explicit TSkeinview(Prompts& prompts, QWidget* parent = nullptr);
  ~TSkeinview() override;

  // The other forms are created after the main window; any may be null.
  void AttachForms(TVisibilityForm* visibility, TAboutForm* about, TSizeForm* size,
                   TPositionForm* position);
  // The program's arguments (without the program path), opened at first show.
  void SetCommandLine(const QStringList& arguments);

  // --- Menus: object names and captions of the form.
  QMenu* File1;
  QAction* Open1;
  QAction* Save1;
  QAction* SaveAs1;
  QAction* Close1;
  QAction* N2;
  QAction* InfuseMapping1;
  QAction* SaveBMP1;
  QAction* N1;
  QAction* Exit1;
  QMenu* Edit1;
  QAction* Undo1;
  QAction* Redo1;
  QAction* N7;
  QAction* Flip1;
  QAction* Invert1;
  QAction* RotateRight1;
  QAction* RotateLeft1;
  QAction* N6;
  QAction* ShrinkBoth1;
  QAction* DoubleinSize1;
  QAction* N4;
  QAction* Tile1;
  QAction* Expand1;
  QAction* SelectentireUV1;
  QMenu* View1;
  QAction* FrameAll1;
  QAction* FrameSelection1;
  QAction* ResetView1;
  QAction* N8;
  QAction* KeepSquare1;
  QAction* UnitSquareBorder1;
  QAction* N9;
  QAction* PiecesbyGroup1;
  QAction* PiecesbyObject1;
  QAction* PiecesbyIsland1;
  QMenu* Background1;
  QAction* SizeWindow2;
  QAction* N5;
  QAction* DontStretch1;
  QAction* Stretch1;
  QAction* StretchPreserve1;
  QAction* N3;
  QAction* ImportBMP1;
  QAction* Remove1;
  QAction* Hide1;
  QMenu* Tools1;
  QAction* Visibility1;
  QAction* Position1;
  QMenu* Help1;
  QAction* About1;

  UVView* DisplayArea;

  // --- State.
  std::unique_ptr<OBJFile> Document;
  OBJGroup* Selection = nullptr;
  TMruMenu* RecentFiles;  // owned by the window
  QImage BackBuffer;
  int PressX = 0;
  int PressY = 0;
  int LastX = 0;
  int LastY = 0;
  bool Dragging = false;
  QImage Background;
  TBackgroundMode BackgroundMode = bmNone;
  bool BackgroundHidden = false;
  GrabZone Grab = gzNone;
  bool Modified = false;
  // The steps Undo and Redo walk; Modified follows its saved state.
  UVHistory History;
  int StatusX = 0;
  int StatusY = 0;
  // Zoom and pan over the base mapping of the unit square; see ViewMap.
  ViewPlacement Placement;
  // U and V at one scale, the unit square centred (remembered).
  bool KeepSquare = false;
  // The border of 0..1 in light grey under the wireframe.
  bool UnitSquareBorder = true;
  // The dialogs' file names are the hand-over slots of the open and save paths.
  FileDialogOptions OpenDialog1;
  FileDialogOptions SaveDialog1;
  FileDialogOptions OpenBackDialog;
  FileDialogOptions SaveBMPDialog;
  FileDialogOptions OpenInfuseDialog;

  TVisibilityForm* VisibilityForm = nullptr;
  TAboutForm* AboutForm = nullptr;
  TSizeForm* SizeForm = nullptr;
  TPositionForm* PositionForm = nullptr;

  // --- Document commands.
  void File1Click();
  void OpenButtonClick();
  void RecentFileClick(const QString& fileName);
  // Reads OpenDialog1's file, its faces cut into pieces by pieces. Once it
  // is read, a newly opened file is shown whole, as in a fresh window; the
  // open file read again in another piece mode keeps the zoom and pan.
  enum class ViewOnLoad { Reset, Keep };
  void LoadDocument(PieceMode pieces = PieceMode::Auto, ViewOnLoad view = ViewOnLoad::Reset);
  bool PromptSaveChanges();
  bool SaveUnderName();
  void Save1Click();
  void SaveAs1Click();
  void Close1Click();
  void Exit1Click();
  // Opens the first of the dropped files, after the save prompt.
  void DropFiles(const QStringList& paths);
  void InfuseMapping1Click();
  void SaveBMP1Click();

  // --- Background menu.
  void Background1Click();
  void SizeWindow2Click();
  void DontStretch1Click();
  void Stretch1Click();
  void StretchPreserve1Click();
  void ImportBMP1Click();
  void Remove1Click();
  void Hide1Click();
  // The client area as the form counts it: the display area and the status
  // bar below it, without the menu bar.
  int ClientWidth() const;
  int ClientHeight() const;
  int StatusBarHeight() const;
  void SetClientWidth(int w);
  void SetClientHeight(int h);
  // A single border: the user cannot resize the window by dragging.
  void SetBorderSingle(bool single);
  bool BorderSingle() const { return borderSingle_; }

  // --- The view.
  PixelRect DisplayRect() const;
  // The one mapping between UV and display pixels: the base mapping of the
  // display area seen through Placement. With the placement reset and
  // KeepSquare off it is the unit square stretched over DisplayRect.
  ViewTransform ViewMap() const;
  void RenderView();
  void RedrawGroup(OBJGroup* group);
  void ToggleSelectionFrame(double minU, double minV, double maxU, double maxV);
  PixelRect UVBoxToRect(double minU, double minV, double maxU, double maxV) const;
  PixelRect GroupRect(OBJGroup& group);
  void FormResize();
  // What the window shows: BackBuffer, or while a piece is dragged, BackBuffer
  // with the XOR outlines of the drag over it.
  const QImage& ScreenImage() const;
  bool ShowsDragFeedback() const { return dragFeedback_; }

  // --- Pointer and status line.
  void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void Image1MouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void FormMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  // Selects the group of that name, or the entire UV for "" or a name no
  // group has, and redraws both.
  void ChangeSelection(const std::string& name);
  GrabZone GrabZoneAt(OBJGroup& group, int x, int y);
  void ShowStatus(int x, int y);

  // --- View menu: how the open document is cut into pieces.
  void View1Click();
  void PiecesbyGroup1Click();
  void PiecesbyObject1Click();
  void PiecesbyIsland1Click();
  // Reads the open file again from disk in another piece mode, after the
  // save prompt; the background, the view and the open tools stay.
  void ReadPiecesAgain(PieceMode pieces);
  // "Pieces: islands (412)" in the status line.
  void ShowPiecesStatus();

  // --- View menu, zoom and pan.
  void FrameAll1Click();
  void FrameSelection1Click();
  void ResetView1Click();
  void KeepSquare1Click();
  void UnitSquareBorder1Click();
  // Zooms by factor (held within 1/16 .. 256 of the base mapping) about the
  // pixel (x, y), which keeps showing the same UV point; one render.
  void ZoomView(double factor, int x, int y);
  // Shifts the picture by (dx, dy) pixels; one render.
  void PanView(int dx, int dy);

  // --- Edit commands.
  void Edit1Click();
  void Undo1Click();
  void Redo1Click();
  // Drops every step: the values they hold belong to a document, or a
  // forming of pieces, that is gone.
  void ClearHistory();
  void Flip1Click();
  void Invert1Click();
  void RotateRight1Click();
  void RotateLeft1Click();
  void ShrinkBoth1Click();
  void DoubleinSize1Click();
  void ScaleSelection(double su, double sv);
  void Tile1Click();
  void Expand1Click();
  void SelectentireUV1Click();

  // --- Tools and their seams.
  void Tools1Click();
  void Visibility1Click();
  void Position1Click();
  void About1Click();
  void RefreshPositionTool();
  void SelectRow(const std::string& name);
  // The tool windows' commands, each guarded as a menu item is.
  void SelectGroup(const std::string& name) override;
  void SetGroupsVisible(int mode) override;
  void SetGroupVisible(const std::string& name, bool visible) override;
  void ApplyPositionTool() override;

  // How long opening, saving or infusing runs before its progress shows (ms).
  int ProgressDelay = 500;
  // Runs first on the worker thread of every such work: a test holds the
  // work there while it acts in the progress window, however fast the
  // machine would otherwise finish it.
  std::function<void()> WorkStartHook;
  // Such work is running on a worker thread: the document is its own until
  // it ends, and commands are not taken.
  bool Busy() const { return busy_; }

  static QString CaptionFor(const QString& path);
  static inline const QString kUntitledCaption = QStringLiteral("Skeinwright V1.2 - [Untitled]");

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateMenus();
  // The enabling the menus set when they open, also kept current for their
  // shortcuts, which work while the menus are closed.
  void UpdateMenuItems();
  void FormShow();
  bool FormCloseQuery();
  // The closing steps of a change of coordinates: the change is recorded as
  // one step named caption, holding the values from before it. A refused
  // edit changed nothing: it is only reported.
  void FinishChange(const std::string& caption, std::optional<UVSnapshot> before, const EditResult& result);
  // One message box saying that the edit named caption was refused, and why.
  void ReportRefusal(const std::string& caption, const EditResult& result);
  // The values of target (null: every group) before a change, or none when
  // the history could not keep them.
  std::optional<UVSnapshot> KeepValues(const OBJGroup* target);
  void RecordStep(const std::string& caption, std::optional<UVSnapshot> before);
  void AfterHistoryMove();
  void UpdateUndoItems();
  void ClearVisibilityRows();
  void FillVisibilityRows();
  void HideTools();
  void AddRecentFile(const QString& path);
  void EndDragFeedback();
  void DragStep(int x, int y);
  // The release of the button at (x, y): a click steps on, a drag is recorded.
  void FinishDrag(int x, int y);
  // Selects, in the view and the Visibility tool, the group GroupAt finds
  // under (x, y) searching from start, or the entire UV when there is none.
  void SelectGroupAt(OBJGroup* start, int x, int y);
  // Runs a handler; an exception it raises is shown and the program goes on.
  // activity ("open FILE", "flip left/right") names the work in the message
  // for a failed allocation.
  void Guarded(const std::function<void()>& handler, const QString& activity = {});
  // Runs work through RunWithProgress under the busy pointer; text names it
  // in the progress window. A resize meanwhile is caught up afterwards.
  void RunWork(const QString& text, bool cancellable, const std::function<void(WorkControl&)>& work);
  // Stores the edited coordinates and writes the document to path; a
  // failure is told to the user.
  bool WriteDocument(const QString& path);

  void ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void ViewMouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
  void ViewMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void ViewResized() override;
  void ViewWheel(int steps, int x, int y) override;
  void ViewSpaceKey(bool down) override;
  void LoadViewSettings();
  // After a change of Placement or of the base mapping.
  void ViewChanged();
  void FrameBox(const UVBounds& box);
  // Middle button, or Space with the left button: the press moves the view.
  bool StartsPan(Qt::MouseButton button) const;
  const QImage& ViewImage() const override { return ScreenImage(); }

  Prompts& prompts_;
  QStringList commandLine_;
  bool shown_ = false;
  std::unique_ptr<Canvas> backCanvas_;
  // The window's own surface during a drag: BackBuffer plus XOR outlines.
  QImage screen_;
  bool dragFeedback_ = false;
  // A drag step has changed the selection since the press that armed the drag.
  bool dragMoved_ = false;
  // The selection's values at the drag's first step, and the step's name.
  std::optional<UVSnapshot> dragBefore_;
  std::string dragCaption_;
  // The first drag step of this drag that was refused; reported on release.
  std::optional<EditResult> dragRefusal_;
  bool borderSingle_ = false;
  // A pan runs from a press that StartsPan to the release of that button.
  bool panning_ = false;
  Qt::MouseButton panButton_ = Qt::NoButton;
  int panLastX_ = 0;
  int panLastY_ = 0;
  bool spaceDown_ = false;
  bool busy_ = false;
  bool resizedWhileBusy_ = false;
};
