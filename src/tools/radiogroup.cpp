/*
 * Lays out radio buttons whose ids are their positions and keeps the chosen position in
 * itemIndex_. ButtonToggled stores the new position before it emits Click, so a handler can read
 * it at once.
 */
#include "tools/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QString& title, const QStringList& items, int itemIndex,
                       QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)), itemIndex_(itemIndex) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 2, 6, 2);
  layout->setSpacing(0);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    button->setChecked(i == itemIndex);
    buttons_->addButton(button, i);
    layout->addWidget(button);
  }
  // Toggled rather than clicked: arrow keys change the item too, and a click
  // on the item already chosen changes nothing.
  connect(buttons_, &QButtonGroup::idToggled, this, &RadioGroup::ButtonToggled);
}

void RadioGroup::SetItemIndex(int index) {
  // Stored before the button changes: ButtonToggled then finds id equal to itemIndex_ and stays
  // silent.
  itemIndex_ = index;
  if (QAbstractButton* button = buttons_->button(index)) button->setChecked(true);
}

int RadioGroup::ItemCount() const { return static_cast<int>(buttons_->buttons().size()); }

QRadioButton* RadioGroup::Item(int index) const {
  return static_cast<QRadioButton*>(buttons_->button(index));
}

void RadioGroup::ButtonToggled(int id, bool checked) {
  // A change toggles two buttons; skipping the one that goes off leaves one Click.
  if (!checked || id == itemIndex_) return;
  itemIndex_ = id;
  emit Click();
}
