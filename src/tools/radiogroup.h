// A titled group of radio buttons that reports its chosen item as an index.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroup(const QString& title, const QStringList& items, int itemIndex,
             QWidget* parent = nullptr);

  int ItemIndex() const { return itemIndex_; }
  // Setting the item from the program does not emit Click.
  void SetItemIndex(int index);
  int ItemCount() const;
  class QRadioButton* Item(int index) const;

 signals:
  // The user changed the item; ItemIndex already gives the new one.
  void Click();

 private:
  void ButtonToggled(int id, bool checked);

  QButtonGroup* buttons_;
  int itemIndex_;
};
