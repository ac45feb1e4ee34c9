#include "tools/lpform.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/namefold.h"
#include "tools/toolhost.h"

namespace {

// The group name travels with its row as the document's bytes: the shown
// text is only a decoding of them.
constexpr int kNameRole = Qt::UserRole;

QToolButton* AddFlatButton(QToolBar* bar, const char* objectName, const QString& caption,
                           int width) {
  auto* button = new QToolButton(bar);
  button->setObjectName(QString::fromLatin1(objectName));
  button->setText(caption);
  button->setAutoRaise(true);
  button->setFixedSize(width, 22);
  bar->addWidget(button);
  return button;
}

class RowUpdate {
 public:
  explicit RowUpdate(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
  ~RowUpdate() { flag_ = previous_; }
  RowUpdate(const RowUpdate&) = delete;
  RowUpdate& operator=(const RowUpdate&) = delete;

 private:
  bool& flag_;
  bool previous_;
};

}  // namespace

TVisibilityForm::TVisibilityForm(ToolHost& host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), host_(host) {
  setObjectName(QStringLiteral("VisibilityForm"));
  setWindowTitle(QStringLiteral("Visibility"));
  resize(136, 329);
  move(204, 373);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setFixedHeight(27);
  ToolBar1->setMovable(false);
  AllButton = AddFlatButton(ToolBar1, "AllButton", QStringLiteral("All"), 33);
  NoneButton = AddFlatButton(ToolBar1, "NoneButton", QStringLiteral("None"), 32);
  InvertButton = AddFlatButton(ToolBar1, "InvertButton", QStringLiteral("Invert"), 40);
  layout->addWidget(ToolBar1);

  list = new QListWidget(this);
  list->setObjectName(QStringLiteral("list"));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSortingEnabled(false);
  layout->addWidget(list);

  connect(AllButton, &QToolButton::clicked, this, &TVisibilityForm::AllButtonClick);
  connect(NoneButton, &QToolButton::clicked, this, &TVisibilityForm::NoneButtonClick);
  connect(InvertButton, &QToolButton::clicked, this, &TVisibilityForm::InvertButtonClick);
  // The check box reports through itemChanged, choosing a row through the
  // selection; the two never stand in for each other.
  connect(list, &QListWidget::itemSelectionChanged, this, [this] {
    if (!updatingRows_) listClick();
  });
  connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!updatingRows_) listClickCheck(item);
  });
}

void TVisibilityForm::ClearRows() {
  RowUpdate update(updatingRows_);
  list->clear();
}

void TVisibilityForm::AddRow(const std::string& name, bool checked) {
  RowUpdate update(updatingRows_);
  auto* item = new QListWidgetItem(
      QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  item->setData(kNameRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  list->addItem(item);
}

void TVisibilityForm::SetRowChecked(int row, bool checked) {
  RowUpdate update(updatingRows_);
  if (QListWidgetItem* item = list->item(row)) {
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
}

void TVisibilityForm::SelectRow(const std::string& name) {
  RowUpdate update(updatingRows_);
  const std::string wanted = FoldName(name);
  for (int row = 0; !wanted.empty() && row < list->count(); ++row) {
    if (FoldName(RowName(row)) == wanted) {
      list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
      return;
    }
  }
  list->clearSelection();
  list->setCurrentRow(-1, QItemSelectionModel::Clear);
}

int TVisibilityForm::RowCount() const { return list->count(); }

std::string TVisibilityForm::RowName(int row) const {
  const QListWidgetItem* item = list->item(row);
  if (item == nullptr) return {};
  const QByteArray bytes = item->data(kNameRole).toByteArray();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool TVisibilityForm::RowChecked(int row) const {
  const QListWidgetItem* item = list->item(row);
  return item != nullptr && item->checkState() == Qt::Checked;
}

int TVisibilityForm::SelectedRow() const {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

void TVisibilityForm::listClick() {
  const int row = SelectedRow();
  host_.SelectGroup(row < 0 ? std::string() : RowName(row));
}

void TVisibilityForm::listClickCheck(QListWidgetItem* item) {
  const int row = list->row(item);
  if (row < 0) return;
  // A click on a check box does not choose the row in this list widget, yet
  // the toggled row is the one meant: make it the selected row first.
  if (SelectedRow() != row) {
    RowUpdate update(updatingRows_);
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  }
  const std::string name = RowName(row);
  const bool visible = item->checkState() == Qt::Checked;
  host_.SelectGroup(name);
  host_.SetGroupVisible(name, visible);
}

void TVisibilityForm::AllButtonClick() {
  host_.SetGroupsVisible(1);
  for (int row = 0; row < list->count(); ++row) SetRowChecked(row, true);
}

void TVisibilityForm::NoneButtonClick() {
  host_.SetGroupsVisible(0);
  for (int row = 0; row < list->count(); ++row) SetRowChecked(row, false);
}

void TVisibilityForm::InvertButtonClick() {
  host_.SetGroupsVisible(2);
  for (int row = 0; row < list->count(); ++row) SetRowChecked(row, !RowChecked(row));
}

void TVisibilityForm::FormClose() { hide(); }

void TVisibilityForm::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}
