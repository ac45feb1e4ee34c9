// Text <-> number conversions with the exact rules of the C library, without
// its need for NUL-terminated text or its locale.
#pragma once

#include <string_view>

// Converts the start of text as the C library's atof does in the "C" locale
// (glibc strtod rules: leading white space, sign, decimal or hexadecimal
// digits, point, exponent, "inf"/"infinity"/"nan"/"nan(...)" in any case;
// stops at the first character that cannot continue the number; 0.0 when
// there is none). Overflow gives +-HUGE_VAL, underflow the nearest value.
double AtofView(std::string_view text);

// The same, also telling how many characters were used (0 when none).
double AtofView(std::string_view text, size_t& used);

// Writes value as printf("%f") does ("C" locale) at out, returns one past the
// last character written; never writes a terminating NUL. out must hold at
// least kMaxFixed6 characters.
inline constexpr size_t kMaxFixed6 = 330;
char* FormatFixed6(char* out, double value);
