// Registers .obj files with the desktop: a shared-mime-info package and a
// desktop entry under $XDG_DATA_HOME, rewritten at every start.
#pragma once

#include <QString>

// executablePath is the running program; the entry opens files with the
// program named skeinwright in the same folder. Never throws; a file that
// cannot be written is skipped silently.
void WriteFileAssociation(const QString& executablePath);
