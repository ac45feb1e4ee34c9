// Conversion of the program's file-dialog filters to Qt's form.
#pragma once

#include <QString>
#include <QStringList>

// "Desc (*.OBJ)|*.OBJ|All (*.*)|*.*" -> {"Desc (*.OBJ *.obj)", "All (*)"}.
// Patterns are widened to both letter cases, since Linux names are case
// sensitive and "*.OBJ" alone would hide "model.obj".
QStringList ToQtNameFilters(const QString& filter);

// Appends "." + defaultExt when the file name part has no extension.
QString WithDefaultExtension(const QString& path, const QString& defaultExt);
