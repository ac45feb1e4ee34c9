/*
 * Shows the pieces as checkable rows and turns the user's actions on them into calls on the host.
 * A selection change leads to listClick and a check change of one row to listClickCheck; both pass
 * on the row's raw name, not its shown text. Row changes made by the program raise updatingRows_
 * while they last, which makes the two connected lambdas return before any host call. The three
 * buttons call the host first and then change the rows under the same flag.
 */
#include "tools/lpform.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "tools/piecelistmodel.h"
#include "tools/toolhost.h"

namespace {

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

// Raises the flag for one scope and then puts back the value it found rather than false, so a
// guard nested in another does not lower the flag too early.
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

  rows_ = new PieceListModel(this);
  list = new QListView(this);
  list->setObjectName(QStringLiteral("list"));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // Every row is one line of text: the view need not measure each of them.
  list->setUniformItemSizes(true);
  // Append measures texts with the font stored in the model, so the font has to be set before the
  // first row comes in.
  rows_->SetFont(list->font());
  // setModel gives the view a new selection model. The connection to selectionModel() further down
  // has to come after this line, or it would listen to an object the view no longer uses.
  list->setModel(rows_);
  layout->addWidget(list, 1);

  // A grip in the corner, so the window can be resized also where the
  // window manager gives tool windows no border to drag.
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->addStretch(1);
  bottom->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
  layout->addLayout(bottom);

  connect(AllButton, &QToolButton::clicked, this, &TVisibilityForm::AllButtonClick);
  connect(NoneButton, &QToolButton::clicked, this, &TVisibilityForm::NoneButtonClick);
  connect(InvertButton, &QToolButton::clicked, this, &TVisibilityForm::InvertButtonClick);
  // The check box reports through the model's data change, choosing a row
  // through the selection; the two never stand in for each other.
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!updatingRows_) listClick();
  });
  connect(rows_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
            // Changes of several rows are dropped because first and last differ. With a single row
            // in the list, All, None and Invert also give first == last, so only the flag keeps
            // them from ending up in listClickCheck.
            if (updatingRows_ || first != last || !roles.contains(Qt::CheckStateRole)) return;
            listClickCheck(first.row());
          });
}

void TVisibilityForm::ClearRows() {
  RowUpdate update(updatingRows_);
  rows_->Clear();
}

void TVisibilityForm::AddRow(const std::string& name, bool checked) { AddRows({name}, checked); }

void TVisibilityForm::AddRows(const std::vector<std::string>& names, bool checked) {
  {
    RowUpdate update(updatingRows_);
    rows_->Append(names, checked);
  }
  FitLongestName();
}

// Measures only the row the model found widest while appending, so this step does not slow down
// with the number of rows. The window never shrinks here: a row of 300 pixels with 40 of chrome
// asks for 340, one of 600 is held to kMaxAutoWidth, 480, and a window already wider than that
// stays as it is.
void TVisibilityForm::FitLongestName() {
  const int widest = rows_->WidestRow();
  if (widest < 0) return;
  QStyleOptionViewItem option;
  option.initFrom(list->viewport());
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  const int row = list->itemDelegate()->sizeHint(option, rows_->index(widest)).width();
  // The list's frame, the vertical scroll bar and the window's own margins.
  const int chrome = 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                     (width() - list->width() > 0 ? width() - list->width() : 0) + 4;
  const int wanted = std::min(row + chrome, kMaxAutoWidth);
  if (wanted > width()) resize(wanted, height());
}

void TVisibilityForm::SetRowChecked(int row, bool checked) {
  RowUpdate update(updatingRows_);
  rows_->SetChecked(row, checked);
}

void TVisibilityForm::SelectRow(const std::string& name) {
  RowUpdate update(updatingRows_);
  const int row = rows_->Find(name);
  if (row >= 0) {
    list->setCurrentIndex(rows_->index(row));
    list->selectionModel()->select(rows_->index(row), QItemSelectionModel::ClearAndSelect);
    return;
  }
  // clearSelection leaves the current index in place, so that is reset separately; otherwise the
  // old row would stay the view's current item.
  list->selectionModel()->clearSelection();
  list->selectionModel()->setCurrentIndex({}, QItemSelectionModel::Clear);
}

int TVisibilityForm::RowCount() const { return rows_->rowCount(); }

// The model's Name and Checked index the array without a range test, so this method and RowChecked
// test first: a row outside the list gives an empty name and unchecked.
std::string TVisibilityForm::RowName(int row) const {
  if (row < 0 || row >= RowCount()) return {};
  return rows_->Name(row);
}

bool TVisibilityForm::RowChecked(int row) const { return row >= 0 && row < RowCount() && rows_->Checked(row); }

int TVisibilityForm::SelectedRow() const {
  const QModelIndexList selected = list->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.first().row();
}

// Also runs when the selection has become empty: SelectedRow is then -1 and the host gets an empty
// name.
void TVisibilityForm::listClick() {
  const int row = SelectedRow();
  host_.SelectGroup(row < 0 ? std::string() : RowName(row));
}

void TVisibilityForm::listClickCheck(int row) {
  if (row < 0 || row >= RowCount()) return;
  // A click on a check box does not choose the row in this list, yet the
  // toggled row is the one meant: make it the selected row first.
  if (SelectedRow() != row) {
    // Selecting the row would run listClick and send SelectGroup to the host a second time. The
    // guard ends with this block, before the host is called.
    RowUpdate update(updatingRows_);
    list->setCurrentIndex(rows_->index(row));
    list->selectionModel()->select(rows_->index(row), QItemSelectionModel::ClearAndSelect);
  }
  // Both values are copied before the first host call, so a host that refills the rows during
  // SelectGroup cannot change what SetGroupVisible is given.
  const std::string name = RowName(row);
  const bool visible = RowChecked(row);
  host_.SelectGroup(name);
  host_.SetGroupVisible(name, visible);
}

// The mode number means the same to the host and to the model, here and in the next two handlers.
// Nothing is read back from the host: each side applies the mode to its own states, so after
// Invert the rows match the document only if they matched before.
void TVisibilityForm::AllButtonClick() {
  host_.SetGroupsVisible(1);
  RowUpdate update(updatingRows_);
  rows_->SetAllChecked(1);
}

void TVisibilityForm::NoneButtonClick() {
  host_.SetGroupsVisible(0);
  RowUpdate update(updatingRows_);
  rows_->SetAllChecked(0);
}

void TVisibilityForm::InvertButtonClick() {
  host_.SetGroupsVisible(2);
  RowUpdate update(updatingRows_);
  rows_->SetAllChecked(2);
}

// Hiding leaves the model untouched, so the rows and their check states outlast a close.
void TVisibilityForm::FormClose() { hide(); }

void TVisibilityForm::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}
