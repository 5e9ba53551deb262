// Whether the MD5 the update server named is the digest of the file; free
// of Windows.
#pragma once

#include <string>

// True when both texts are 32 hexadecimal digits and name the same digest:
// the case of the letters does not matter. Anything else (empty, shorter,
// longer, other characters) never matches.
bool sameMD5(const std::wstring& expected, const std::wstring& computed);
