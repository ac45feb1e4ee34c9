/*
 * Feeds the list view from one array of rows and, while appending, keeps track of the first row of
 * each folded name and of the widest text. Rows are added at the end or cleared all together, so
 * the row numbers stored in firstRow_ and widest_ stay valid. A check box edit arrives through
 * setData and goes on to SetChecked, whose dataChanged signal informs the view and other
 * listeners.
 */
#include "tools/piecelistmodel.h"

#include <QFontMetrics>

#include "document/namefold.h"

int PieceListModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children, so a valid parent has none to count.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PieceListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:  // the whole name, also when the list cuts it
      return row.text;
    case Qt::CheckStateRole:
      return row.checked ? Qt::Checked : Qt::Unchecked;
    case kNameRole:
      return QByteArray(row.name.data(), static_cast<qsizetype>(row.name.size()));
    default:
      return {};
  }
}

bool PieceListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= rowCount()) return false;
  SetChecked(index.row(), value.toInt() == Qt::Checked);
  return true;
}

Qt::ItemFlags PieceListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

void PieceListModel::Clear() {
  beginResetModel();
  rows_.clear();
  firstRow_.clear();
  widest_ = widestWidth_ = -1;
  endResetModel();
}

void PieceListModel::Append(const std::vector<std::string>& names, bool checked) {
  // With five rows present, an empty list would announce an insertion from 5 to 4, which
  // beginInsertRows does not allow.
  if (names.empty()) return;
  const int first = rowCount();
  beginInsertRows({}, first, first + static_cast<int>(names.size()) - 1);
  const QFontMetrics metrics(font_);
  rows_.reserve(rows_.size() + names.size());
  for (const std::string& name : names) {
    const int row = static_cast<int>(rows_.size());
    QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    const int width = metrics.horizontalAdvance(text);
    // The first of equally wide rows is kept. Starting from -1 lets even an empty text of width 0
    // count.
    if (width > widestWidth_) {
      widestWidth_ = width;
      widest_ = row;
    }
    // try_emplace leaves an existing entry alone, so after "Body" and "body" either name finds the
    // earlier row.
    firstRow_.try_emplace(FoldName(name), row);
    rows_.push_back({name, std::move(text), checked});
  }
  endInsertRows();
}

void PieceListModel::SetChecked(int row, bool checked) {
  if (row < 0 || row >= rowCount() || rows_[static_cast<size_t>(row)].checked == checked) return;
  rows_[static_cast<size_t>(row)].checked = checked;
  const QModelIndex at = index(row);
  emit dataChanged(at, at, {Qt::CheckStateRole});
}

void PieceListModel::SetAllChecked(int mode) {
  if (rows_.empty()) return;
  for (Row& row : rows_) row.checked = mode == 1 ? true : mode == 0 ? false : !row.checked;
  emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
}

int PieceListModel::Find(const std::string& name) const {
  if (name.empty()) return -1;
  const auto found = firstRow_.find(FoldName(name));
  return found == firstRow_.end() ? -1 : found->second;
}
