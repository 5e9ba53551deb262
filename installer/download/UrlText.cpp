#include "installer/download/UrlText.h"

#include <cstdint>

namespace {

void escape(std::wstring& out, unsigned byte)
{
    static const wchar_t hex[] = L"0123456789ABCDEF";
    out += L'%';
    out += hex[(byte >> 4) & 15];
    out += hex[byte & 15];
}

void escapeCodePoint(std::wstring& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        escape(out, cp);
    } else if (cp < 0x800) {
        escape(out, 0xC0 | (cp >> 6));
        escape(out, 0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        escape(out, 0xE0 | (cp >> 12));
        escape(out, 0x80 | ((cp >> 6) & 0x3F));
        escape(out, 0x80 | (cp & 0x3F));
    } else {
        escape(out, 0xF0 | (cp >> 18));
        escape(out, 0x80 | ((cp >> 12) & 0x3F));
        escape(out, 0x80 | ((cp >> 6) & 0x3F));
        escape(out, 0x80 | (cp & 0x3F));
    }
}

bool plain(std::uint32_t c)
{
    return c > 0x20 && c < 0x7F;
}

} // namespace

std::wstring encodeUrl(const std::wstring& url)
{
    std::wstring out;
    for (std::size_t i = 0; i < url.size(); ++i) {
        // UTF-16 here; a 32-bit wchar_t (the native tests) holds the code point.
        std::uint32_t c = static_cast<std::uint32_t>(url[i]);
        if (plain(c)) {
            out += static_cast<wchar_t>(c);
            continue;
        }
        // A surrogate pair is one character; a lone half becomes U+FFFD.
        const std::uint32_t next = i + 1 < url.size() ? static_cast<std::uint32_t>(url[i + 1]) : 0;
        if (c >= 0xD800 && c < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            ++i;
        } else if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
            c = 0xFFFD;
        }
        escapeCodePoint(out, c);
    }
    return out;
}

std::wstring encodeUrlBytes(const std::string& bytes)
{
    std::wstring out;
    for (unsigned char b : bytes) {
        if (plain(b))
            out += static_cast<wchar_t>(b);
        else
            escape(out, b);
    }
    return out;
}
