// The last template options the user accepted, kept in the settings store
// between runs, under "Software/Skeinview/Skeinview/V1.0/Template Options".
#pragma once

#include <QString>

#include "document/templateoptions.h"

class SettingsStore;

// The stored options; a value that is missing or out of range takes the
// fallback's.
TemplateOptions ReadTemplateOptions(const SettingsStore& store, const TemplateOptions& fallback);
// Writes them; the caller syncs the store.
void WriteTemplateOptions(SettingsStore& store, const TemplateOptions& options);

// The key both work under (SettingsStore::OpenKey) and the subkey they use.
inline const QString kTemplateSettingsKey = QStringLiteral("Software/Skeinview/Skeinview/V1.0");
inline const QString kTemplateSettingsSubkey = QStringLiteral("Template Options");
