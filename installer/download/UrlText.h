// URLs as they go on the wire: characters outside ASCII percent-encoded as
// UTF-8, whether they came in the update answer (UTF-8 text) or in a
// Location header; free of Windows.
#pragma once

#include <string>

// Every character above U+007F (and a space or control character) becomes
// %XX escapes of its UTF-8 bytes; the rest, escapes already there included,
// stays as it is.
std::wstring encodeUrl(const std::wstring& url);
// The same for a header's bytes: bytes above 0x7F (whatever they encode)
// become %XX escapes.
std::wstring encodeUrlBytes(const std::string& bytes);
