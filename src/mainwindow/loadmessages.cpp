#include "mainwindow/loadmessages.h"

namespace {

// At most max bytes of text, backed off so no UTF-8 sequence is cut in two.
std::string CutAtBytes(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

QString DescribeLoadProblems(const LoadReport& report) {
  const size_t n = report.Problems.size();
  if (n == 0) return {};
  // Appended piece by piece: gcc 12 at -O3 warns falsely about text put in
  // front of a temporary string.
  std::string text = "Eeek! ";
  text += std::to_string(n);
  text += n == 1 ? " problem was found" : " problems were found";
  text += " while reading this file:";
  for (size_t i = 0; i < n && i < kProblemsListed; ++i) {
    text += '\n';
    text += DescribeProblem(report.Problems[i]);
  }
  if (n > kProblemsListed) {
    text += "\n... and ";
    text += std::to_string(n - kProblemsListed);
    text += " more.";
  }
  return QString::fromUtf8(text);
}

QString OpenErrorText(const std::string& path, const LoadReport& report) {
  std::string text = "Error opening file: " + CutAtBytes(path, 500);
  // The system's reasons ("No such file or directory") go without saying;
  // a refusal of our own needs its words.
  if (report.Result == LoadResult::Refused) text += "\n" + report.Error;
  return QString::fromUtf8(text);
}

QString SaveErrorText(const std::string& path, const std::string& reason) {
  std::string text = "Error saving file: " + CutAtBytes(path, 500);
  if (!reason.empty()) text += "\n" + reason;
  return QString::fromUtf8(text);
}

QString OutOfMemoryText(const QString& activity) {
  return activity.isEmpty() ? QStringLiteral("Not enough memory to carry out this command.")
                            : QStringLiteral("Not enough memory to %1.").arg(activity);
}
