// Text <-> number conversions with the exact rules of the C library, without
// its need for NUL-terminated text or its locale.
#pragma once

#include <string_view>

// Converts the start of text as the C library's atof does in the "C" locale,
// for decimal numbers: leading white space, an optional sign, digits with an
// optional point, an optional exponent; it stops at the first character that
// cannot continue the number and gives 0.0 when there is none. Hexadecimal,
// "inf" and "nan" are not numbers here. Correctly rounded, like strtod;
// overflow gives +-HUGE_VAL, underflow the nearest value.
double AtofView(std::string_view text);

// The same, also telling how many characters were used (0 when none).
double AtofView(std::string_view text, size_t& used);

// Writes value as printf("%f") does ("C" locale) at out, returns one past the
// last character written; never writes a terminating NUL. out must hold at
// least kMaxFixed6 characters.
inline constexpr size_t kMaxFixed6 = 330;
char* FormatFixed6(char* out, double value);
