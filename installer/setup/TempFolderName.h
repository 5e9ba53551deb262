// The name of a fresh temporary folder: the local time as year, month, day,
// hour, minute, second and millisecond, unpadded, one after the other.
#pragma once

#include <cstddef>
#include <string>

std::string tempFolderStamp(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                            unsigned second, unsigned millisecond);

// The bytes as lower-case hexadecimal digits, two a byte, first byte first.
std::string hexDigits(const unsigned char* bytes, size_t count);

// The name of a private folder: "Tavi-" and 16 lower-case hexadecimal
// digits (8 random bytes), short enough to leave a long temporary folder
// room for the program's name.
constexpr const wchar_t* kPrivateFolderPrefix = L"Tavi-";
constexpr size_t kPrivateFolderRandomBytes = 8;
// Whether name is such a name, exactly.
bool isPrivateFolderName(const std::wstring& name);
