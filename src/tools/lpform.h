// The Visibility tool: one checkable row per group of the open document.
// Every user action goes to the host first; the rows follow.
#pragma once

#include <QWidget>

#include <string>

class QListWidget;
class QListWidgetItem;
class QToolBar;
class QToolButton;
class ToolHost;

class TVisibilityForm : public QWidget {
  Q_OBJECT

 public:
  explicit TVisibilityForm(ToolHost& host, QWidget* parent = nullptr);

  QToolBar* ToolBar1;
  QToolButton* AllButton;
  QToolButton* NoneButton;
  QToolButton* InvertButton;
  QListWidget* list;

  // Row operations for the main window; none of them runs a handler.
  void ClearRows();
  // name is the group's raw bytes; the row shows them decoded as UTF-8.
  void AddRow(const std::string& name, bool checked);
  void SetRowChecked(int row, bool checked);
  // First row whose name equals name, ASCII letter case ignored; no row for
  // an unknown or empty name.
  void SelectRow(const std::string& name);

  int RowCount() const;
  std::string RowName(int row) const;
  bool RowChecked(int row) const;
  int SelectedRow() const;  // -1 when none

  void listClick();
  void listClickCheck(QListWidgetItem* item);
  void AllButtonClick();
  void NoneButtonClick();
  void InvertButtonClick();
  void FormClose();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  ToolHost& host_;
  // Set while the program itself changes rows, so that no handler runs.
  bool updatingRows_ = false;
};
