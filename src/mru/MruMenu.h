// The recent-files list: numbered entries "&N path" between two items of one
// menu, most recent first, kept in the per-user settings store under
// RegistryKey()/"MRU Files" as values named by the entry numbers.
//
// Set Company, Product and Version before the second of BeforeItem and
// AfterItem: the entries are loaded when the second one is set.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;

class TMruMenu final : public QObject {
  Q_OBJECT

 public:
  using ClickHandler = std::function<void(const QString& fileName)>;

  explicit TMruMenu(QObject* owner = nullptr);
  // Neither saves nor removes the entries; they stay with the menu's owner
  // and no longer call back.
  ~TMruMenu() override;

  QAction* BeforeItem() const;
  void SetBeforeItem(QAction* item);
  QAction* AfterItem() const;
  void SetAfterItem(QAction* item);
  const ClickHandler& OnClick() const;
  void SetOnClick(ClickHandler handler);
  const QString& Company() const;
  void SetCompany(const QString& company);
  const QString& Product() const;
  void SetProduct(const QString& product);
  const QString& Version() const;
  void SetVersion(const QString& version);

  // Puts the path at the top of the list as entry 0 and saves the list.
  void AddFile(const QString& path);

  // "Software/" + company + "/" + product + "/" + version.
  QString RegistryKey() const;
  // The number of an entry's caption, or -1 for items that are not entries.
  static int ItemNumber(const QAction* item);
  // The caption less its leading "&", digits and blanks.
  static QString ItemFileName(const QAction* item);

 private:
  bool Active() const;
  bool SameParent() const;
  void LoadFromRegistry();
  void SaveToRegistry();
  void RemoveItems();
  QAction* InsertItem(int number, const QString& text, int position);
  void RenumberItem(QAction* item, int number);
  void DestroyItem(QAction* item);
  void ItemClick(QAction* item);

  QPointer<QAction> fBeforeItem;
  QPointer<QAction> fAfterItem;
  ClickHandler fOnClick;
  QString fCompany;
  QString fProduct;
  QString fVersion;
};
