// Text to integer as the platform converts typed numbers: a failure is an
// error with the platform's own message, which ends the command.
#pragma once

#include <QString>

#include <stdexcept>

class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decimal, optional sign, blanks around it allowed. Throws ConvertError
// "'%s' is not a valid integer value" for anything else, also for a number
// out of the int range.
int StrToInt(const QString& text);
