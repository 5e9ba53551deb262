// The configuration's code page 936 (GBK) bytes, free of Windows. A GBK
// character is a lead byte 0x81-0xFE and a trail byte 0x40-0xFE (not 0x7F);
// the trail may be 0x5C, a backslash in ASCII (誠 is D5 5C), which a JSON
// reader would take for an escape.
#pragma once

#include <cstddef>
#include <string>

// The JSON document with every 0x5C trail byte inside a string written as
// the escape "\\", so that a reader that knows no GBK decodes the very bytes
// of each character. Comments and everything outside strings are copied
// unchanged; an escape of the document's own is copied with its next byte.
std::string escapeGbkTrailBytes(const char* data, std::size_t size);

// Whether the text is GBK throughout: ASCII and whole double-byte
// characters. GB18030's four-byte forms (a second byte 0x30-0x39), a lead
// byte at the end and 0x80 or 0xFF are not.
bool isGbkText(const std::string& text);
