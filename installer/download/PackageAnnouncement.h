// What the update server announces for the package, checked before anything
// is written; free of Windows.
#pragma once

#include <cstdint>
#include <string>

struct PackageAnnouncement {
    std::int64_t size = 0;
    std::string md5; // 32 lower-case hexadecimal digits
};

// The size must be a whole decimal number from 1 to 2^63 - 1 (digits only:
// "1e6", "1234.5", "-1", "nil" and "" are refused) and the MD5 32
// hexadecimal digits in either case, stored in lower case.
bool readAnnouncement(const char* size, const char* md5, PackageAnnouncement* out);
