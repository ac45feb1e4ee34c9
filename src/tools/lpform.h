// The Visibility tool: one checkable row per piece of the open document.
// Every user action goes to the host first; the rows follow.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class PieceListModel;
class QListView;
class QToolBar;
class QToolButton;
class ToolHost;

class TVisibilityForm : public QWidget {
  Q_OBJECT

 public:
  explicit TVisibilityForm(ToolHost& host, QWidget* parent = nullptr);

  // The widest the window grows by itself to show the longest name.
  static constexpr int kMaxAutoWidth = 480;

  QToolBar* ToolBar1;
  QToolButton* AllButton;
  QToolButton* NoneButton;
  QToolButton* InvertButton;
  QListView* list;

  // Row operations for the main window; none of them runs a handler.
  void ClearRows();
  // name is the piece's raw bytes; the row shows them decoded as UTF-8.
  void AddRow(const std::string& name, bool checked);
  // Many rows at once, all checked or all unchecked.
  void AddRows(const std::vector<std::string>& names, bool checked);
  void SetRowChecked(int row, bool checked);
  // First row whose name equals name, ASCII letter case ignored; no row for
  // an unknown or empty name.
  void SelectRow(const std::string& name);

  int RowCount() const;
  std::string RowName(int row) const;
  bool RowChecked(int row) const;
  int SelectedRow() const;  // -1 when none

  void listClick();
  void listClickCheck(int row);
  void AllButtonClick();
  void NoneButtonClick();
  void InvertButtonClick();
  void FormClose();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Widens the window, up to kMaxAutoWidth, until the longest name fits.
  void FitLongestName();

  ToolHost& host_;
  PieceListModel* rows_;
  // Set while the program itself changes rows, so that no handler runs.
  bool updatingRows_ = false;
};
