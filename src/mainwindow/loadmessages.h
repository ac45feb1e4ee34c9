// The texts the window shows about reading and writing files.
#pragma once

#include <QString>

#include <string>

#include "document/objfile.h"

inline constexpr size_t kProblemsListed = 10;

// "Eeek! ..." with how many problems the read met and the first few of them;
// empty when there were none.
QString DescribeLoadProblems(const LoadReport& report);

// "Error opening file: %.500s" of the path's bytes; for a file refused as
// too large or changed while read, the reason on a line of its own.
QString OpenErrorText(const std::string& path, const LoadReport& report);

inline const QString kBinaryFileText = QStringLiteral("This appears to be a binary file.");

// Names the file and the system's reason.
QString SaveErrorText(const std::string& path, const std::string& reason);

// "Not enough memory to <activity>.", or without an activity a general text.
QString OutOfMemoryText(const QString& activity);
