/*
 * Turns template options into text values under one subkey of the settings store and back. Reading
 * starts from a copy of the fallback, and a stored text replaces its field only once it has parsed
 * and passed its check, so one damaged entry leaves the other fields alone. Writing stores every
 * option as text under the same names and through the same word tables, and both sides must keep
 * agreeing on these for a value to survive the round trip.
 */
#include "platform/templatesettings.h"

#include "platform/settingsstore.h"

#include <array>
#include <optional>
#include <utility>

namespace {

// These words are the stored form and Choice compares them exactly, letter case included, so
// rewording one makes it pass over entries stored under the old word.
constexpr std::array<std::pair<TemplateBackground, const char*>, 3> kBackgrounds{{
    {TemplateBackground::White, "White"},
    {TemplateBackground::Transparent, "Transparent"},
    {TemplateBackground::Image, "Image"},
}};
constexpr std::array<std::pair<TemplateFillColours, const char*>, 2> kFillColours{{
    {TemplateFillColours::Single, "Single"},
    {TemplateFillColours::PerPiece, "PerPiece"},
}};

class Reader {
 public:
  explicit Reader(const SettingsStore& store) : store_(store) {}

  void Whole(const char* name, int lo, int hi, int& value) const {
    bool ok = false;
    const int read = Text(name).toInt(&ok);
    // toInt gives 0 for missing or malformed text, and 0 is a legal FillOpacity, so ok has to be
    // tested besides the range.
    if (ok && read >= lo && read <= hi) value = read;
  }
  void Colour(const char* name, uint32_t& value) const {
    const QString text = Text(name);
    if (text.size() != 6) return;
    // In base 16 toUInt also takes a prefix, so a six-character text such as "0x12AB" has to be
    // stopped here.
    for (const QChar c : text)
      if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f')) return;
    value = text.toUInt(nullptr, 16);
  }
  void Flag(const char* name, bool& value) const {
    const QString text = Text(name);
    if (text == QLatin1String("1")) value = true;
    if (text == QLatin1String("0")) value = false;
  }
  template <typename Enum, size_t N>
  void Choice(const char* name, const std::array<std::pair<Enum, const char*>, N>& names, Enum& value) const {
    const QString text = Text(name);
    for (const auto& [choice, word] : names)
      if (text == QLatin1String(word)) value = choice;
  }

 private:
  QString Text(const char* name) const {
    return store_.ReadString(kTemplateSettingsSubkey, QLatin1String(name), QString());
  }
  // Held by reference, so the store must outlive the reader.
  const SettingsStore& store_;
};

template <typename Enum, size_t N>
QString NameOf(const std::array<std::pair<Enum, const char*>, N>& names, Enum value) {
  for (const auto& [choice, word] : names)
    if (choice == value) return QLatin1String(word);
  // A value without a row gets the first row's word, so the order of the tables matters.
  return QLatin1String(names[0].second);
}

}  // namespace

TemplateOptions ReadTemplateOptions(const SettingsStore& store, const TemplateOptions& fallback) {
  TemplateOptions o = fallback;
  const Reader read(store);
  read.Whole("Width", 1, TemplateOptions::kMaxSide, o.Width);
  read.Whole("Height", 1, TemplateOptions::kMaxSide, o.Height);
  read.Whole("LineWidth", TemplateOptions::kMinLineWidth, TemplateOptions::kMaxLineWidth, o.LineWidth);
  read.Colour("LineColour", o.LineColour);
  read.Colour("SelectionColour", o.SelectionColour);
  read.Flag("HighlightSelection", o.HighlightSelection);
  read.Flag("Antialias", o.Antialias);
  read.Choice("Background", kBackgrounds, o.Background);
  read.Flag("Fill", o.Fill);
  read.Whole("FillOpacity", 0, 100, o.FillOpacity);
  read.Choice("FillColours", kFillColours, o.FillColours);
  read.Flag("AllPieces", o.AllPieces);
  return o;
}

void WriteTemplateOptions(SettingsStore& store, const TemplateOptions& o) {
  const auto write = [&](const char* name, const QString& value) {
    store.WriteString(kTemplateSettingsSubkey, QLatin1String(name), value);
  };
  // The padding to six digits is what lets Colour read the value back, since it drops shorter
  // texts: 0xFF is written as "0000FF".
  const auto colour = [](uint32_t rgb) { return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper(); };
  const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
  write("Width", QString::number(o.Width));
  write("Height", QString::number(o.Height));
  write("LineWidth", QString::number(o.LineWidth));
  write("LineColour", colour(o.LineColour));
  write("SelectionColour", colour(o.SelectionColour));
  write("HighlightSelection", flag(o.HighlightSelection));
  write("Antialias", flag(o.Antialias));
  write("Background", NameOf(kBackgrounds, o.Background));
  write("Fill", flag(o.Fill));
  write("FillOpacity", QString::number(o.FillOpacity));
  write("FillColours", NameOf(kFillColours, o.FillColours));
  write("AllPieces", flag(o.AllPieces));
}
