// The rows of the Visibility tool: one piece name and check state each.
// Held in one array with a name index, so that a list of tens of thousands
// of pieces fills, scrolls and finds a row at once.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QFont>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

class PieceListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // The row's name as the document's bytes; the shown text only decodes them.
  static constexpr int kNameRole = Qt::UserRole;

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void Clear();
  void Append(const std::vector<std::string>& names, bool checked);
  void SetChecked(int row, bool checked);
  // 1 checks every row, 0 unchecks every row, any other mode inverts each.
  void SetAllChecked(int mode);

  const std::string& Name(int row) const { return rows_[static_cast<size_t>(row)].name; }
  bool Checked(int row) const { return rows_[static_cast<size_t>(row)].checked; }
  // The first row whose name equals name, ASCII letter case ignored, or -1.
  int Find(const std::string& name) const;
  // The row whose text is the widest in font, or -1 when there is none.
  int WidestRow() const { return widest_; }
  void SetFont(const QFont& font) { font_ = font; }

 private:
  struct Row {
    std::string name;
    QString text;
    bool checked;
  };
  std::vector<Row> rows_;
  std::unordered_map<std::string, int> firstRow_;  // folded name -> row
  QFont font_;
  int widest_ = -1;
  int widestWidth_ = -1;
};
