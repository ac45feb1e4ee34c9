#include "mru/MruMenu.h"

#include <QAction>
#include <QMenu>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "mru/mrucaption.h"
#include "platform/settingsstore.h"

namespace {

[[noreturn]] void FailedCheck(const char* condition, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file MruMenu.cpp, line %d\n", condition, line);
  std::abort();
}

// Usage checks stay on in release builds. The text names the condition as
// the component's users know it, not the expression that tests it.
#define MRU_CHECK(expr, text) ((expr) ? void(0) : FailedCheck(text, __LINE__))

const char* const kListSubkey = "MRU Files";
const char* const kCaptionProperty = "mruCaption";
constexpr int kMaxEntries = 9;
// Values 0 to 9 are read: a list saved by another writer may hold ten.
constexpr int kLastStoredNumber = 9;

// An entry's caption is kept as written in a property, because its menu text
// has the path's "&" doubled (see MruCaption::DisplayText). Other items are
// read from their text; a separator's caption is "-".
QString Caption(const QAction* item) {
  if (item->isSeparator()) {
    return QStringLiteral("-");
  }
  const QVariant caption = item->property(kCaptionProperty);
  return caption.isValid() ? caption.toString() : item->text();
}

void SetEntryCaption(QAction* item, const QString& caption) {
  item->setProperty(kCaptionProperty, caption);
  item->setText(MruCaption::DisplayText(caption));
}

// The menu that lists the item; an action may be shown elsewhere too (tool
// bars), but only one menu.
QMenu* ParentMenu(const QAction* item) {
  if (item == nullptr) {
    return nullptr;
  }
  for (QObject* object : item->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(object)) {
      return menu;
    }
  }
  return nullptr;
}

int MenuIndex(const QAction* item) {
  const QMenu* menu = ParentMenu(item);
  return menu == nullptr ? -1 : static_cast<int>(menu->actions().indexOf(item));
}

// A path that ItemFileName could not give back: nothing is left once the
// leading "&", digits and blanks are stripped.
bool Listable(const QString& path) { return !MruCaption::StripNumber(path).isEmpty(); }

}  // namespace

TMruMenu::TMruMenu(QObject* owner) : QObject(owner) {}

TMruMenu::~TMruMenu() = default;

QAction* TMruMenu::BeforeItem() const { return fBeforeItem; }
QAction* TMruMenu::AfterItem() const { return fAfterItem; }
const TMruMenu::ClickHandler& TMruMenu::OnClick() const { return fOnClick; }
void TMruMenu::SetOnClick(ClickHandler handler) { fOnClick = std::move(handler); }
const QString& TMruMenu::Company() const { return fCompany; }
void TMruMenu::SetCompany(const QString& company) { fCompany = company; }
const QString& TMruMenu::Product() const { return fProduct; }
void TMruMenu::SetProduct(const QString& product) { fProduct = product; }
const QString& TMruMenu::Version() const { return fVersion; }
void TMruMenu::SetVersion(const QString& version) { fVersion = version; }

// Saving and removal act on the old pair, loading on the new one.
void TMruMenu::SetBeforeItem(QAction* item) {
  if (item == fBeforeItem) {
    return;
  }
  SaveToRegistry();
  RemoveItems();
  fBeforeItem = item;
  LoadFromRegistry();
}

void TMruMenu::SetAfterItem(QAction* item) {
  if (item == fAfterItem) {
    return;
  }
  SaveToRegistry();
  RemoveItems();
  fAfterItem = item;
  LoadFromRegistry();
}

QString TMruMenu::RegistryKey() const {
  return QStringLiteral("Software/") + fCompany + QLatin1Char('/') + fProduct +
         QLatin1Char('/') + fVersion;
}

int TMruMenu::ItemNumber(const QAction* item) {
  return MruCaption::ReadNumber(Caption(item)).value_or(-1);
}

QString TMruMenu::ItemFileName(const QAction* item) {
  MRU_CHECK(item != nullptr, "item");
  return MruCaption::StripNumber(Caption(item));
}

bool TMruMenu::Active() const {
  return fBeforeItem && fAfterItem && !fCompany.isEmpty() && !fProduct.isEmpty() &&
         !fVersion.isEmpty();
}

bool TMruMenu::SameParent() const { return ParentMenu(fBeforeItem) == ParentMenu(fAfterItem); }

void TMruMenu::LoadFromRegistry() {
  if (!Active()) {
    return;
  }
  SettingsStore store;
  store.OpenKey(RegistryKey());
  const int index = MenuIndex(fBeforeItem) + 1;
  MRU_CHECK(index == MenuIndex(fAfterItem), "index == fAfterItem->MenuIndex");
  int position = index;
  for (int number = 0; number <= kLastStoredNumber; ++number) {
    const QString path = store.ReadString(kListSubkey, QString::number(number), QString());
    // Hand-edited values that could not be given back are left out like empty ones.
    if (Listable(path)) {
      InsertItem(number, path, position);
      ++position;
    }
  }
  if (position > index) {
    InsertItem(-1, QStringLiteral("-"), MenuIndex(fAfterItem));
  }
}

void TMruMenu::SaveToRegistry() {
  if (!Active()) {
    return;
  }
  MRU_CHECK(SameParent(), "fBeforeItem->Parent == fAfterItem->Parent");
  SettingsStore store;
  store.OpenKey(RegistryKey());
  store.DeleteKey(kListSubkey);
  if (const QMenu* menu = ParentMenu(fBeforeItem)) {
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = items.indexOf(fBeforeItem) + 1; i < items.indexOf(fAfterItem); ++i) {
      const int number = ItemNumber(items[i]);
      if (number >= 0) {
        store.WriteString(kListSubkey, QString::number(number), ItemFileName(items[i]));
      }
    }
  }
  // A store that cannot be written leaves the menu as it is; the list is
  // simply not remembered.
  store.Sync();
}

void TMruMenu::RemoveItems() {
  if (!fBeforeItem || !fAfterItem) {
    return;
  }
  MRU_CHECK(SameParent(), "fBeforeItem->Parent == fAfterItem->Parent");
  QMenu* menu = ParentMenu(fBeforeItem);
  if (menu == nullptr) {
    return;
  }
  for (;;) {
    const QList<QAction*> items = menu->actions();
    const qsizetype next = items.indexOf(fBeforeItem) + 1;
    if (next >= items.indexOf(fAfterItem)) {
      return;
    }
    DestroyItem(items[next]);
  }
}

QAction* TMruMenu::InsertItem(int number, const QString& text, int position) {
  MRU_CHECK(fBeforeItem, "fBeforeItem");
  QMenu* menu = ParentMenu(fBeforeItem);
  // Two items outside any menu pass the same-parent check; there is nowhere
  // to put an entry then.
  MRU_CHECK(menu != nullptr, "fBeforeItem->Parent");
  // Owned like BeforeItem, so that entries the component never removes go
  // with the menu's owner.
  QObject* owner = fBeforeItem->parent() != nullptr ? fBeforeItem->parent() : menu;
  auto* item = new QAction(owner);
  if (number < 0) {
    // A separator has no text of its own: some styles would draw it.
    if (text == QLatin1String("-")) {
      item->setSeparator(true);
    } else {
      item->setText(text);
    }
  } else {
    SetEntryCaption(item, MruCaption::Entry(number, text));
    // `this` as context: the connection ends with the component.
    connect(item, &QAction::triggered, this, [this, item] { ItemClick(item); });
  }
  const QList<QAction*> items = menu->actions();
  menu->insertAction(position >= 0 && position < items.size() ? items[position] : nullptr, item);
  return item;
}

void TMruMenu::RenumberItem(QAction* item, int number) {
  SetEntryCaption(item, MruCaption::Entry(number, ItemFileName(item)));
}

// Entries may be destroyed from inside their own click (a handler that opens
// the file adds it again). They leave the menu at once but are deleted only
// when control is back in the event loop, so that neither this component nor
// Qt's menu code that emitted the click touches freed memory.
void TMruMenu::DestroyItem(QAction* item) {
  disconnect(item, nullptr, this, nullptr);
  if (QMenu* menu = ParentMenu(item)) {
    menu->removeAction(item);
  }
  item->deleteLater();
}

void TMruMenu::AddFile(const QString& path) {
  MRU_CHECK(fBeforeItem, "fBeforeItem");
  MRU_CHECK(fAfterItem, "fAfterItem");
  MRU_CHECK(SameParent(), "fBeforeItem->Parent == fAfterItem->Parent");
  if (!Listable(path)) {
    return;
  }
  QAction* added = InsertItem(0, path, MenuIndex(fBeforeItem) + 1);
  const QString name = ItemFileName(added);
  QMenu* menu = ParentMenu(fBeforeItem);
  int next = 1;
  qsizetype i = menu->actions().indexOf(added) + 1;
  for (;;) {
    const QList<QAction*> items = menu->actions();
    if (i >= items.size() || items[i] == fAfterItem) {
      break;
    }
    QAction* item = items[i];
    if (ItemNumber(item) < 0) {
      ++i;
    } else if (next < kMaxEntries && ItemFileName(item) != name) {
      RenumberItem(item, next);
      ++next;
      ++i;
    } else {
      // The walk goes on with the item that takes its place.
      DestroyItem(item);
    }
  }
  const QList<QAction*> items = menu->actions();
  const qsizetype after = items.indexOf(fAfterItem);
  if (after <= 0 || Caption(items[after - 1]) != QLatin1String("-")) {
    InsertItem(-1, QStringLiteral("-"), static_cast<int>(after));
  }
  SaveToRegistry();
}

// The path is taken before the handler runs, and nothing is done afterwards:
// the handler may destroy the item, and it may even replace the handler.
void TMruMenu::ItemClick(QAction* item) {
  const QString path = ItemFileName(item);
  if (const ClickHandler handler = fOnClick) {
    handler(path);
  }
}
