// The name of a fresh temporary folder: the local time as year, month, day,
// hour, minute, second and millisecond, unpadded, one after the other.
#pragma once

#include <cstddef>
#include <string>

std::string tempFolderStamp(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                            unsigned second, unsigned millisecond);

// The bytes as lower-case hexadecimal digits, two a byte, first byte first.
std::string hexDigits(const unsigned char* bytes, size_t count);
