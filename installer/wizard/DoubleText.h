// A double as a standard output stream writes it with default settings:
// at most six significant digits, plain notation for decimal exponents from
// -4 to 5, else a mantissa, "e", a sign and at least two exponent digits;
// trailing zeros and a trailing point dropped. 100 -> "100",
// 123.45 -> "123.45", 1234567 -> "1.23457e+06". The same text on every C
// runtime, some of which write three exponent digits.
#pragma once

#include <string>

std::string streamDouble(double value);
