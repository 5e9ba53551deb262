// The sidecar beside a partial download ("<file>.info") names the package
// the partial file belongs to: the expected size in decimal followed by the
// expected MD5 text, nothing else. A partial file is resumed only when its
// sidecar names the same package. The text rules need no Windows headers and
// are also built and tested natively; reading and writing the file is
// DownloadFile's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::wstring sidecarPathFor(const std::wstring& filePath);
// What the sidecar of that package holds, the MD5 in lower case; a null MD5
// counts as empty.
std::string sidecarText(std::int64_t size, const char* md5);
// How many bytes of a stored sidecar are read: one past the text decides.
std::size_t sidecarReadLength(const std::string& text);
// Whether the stored bytes (at most sidecarReadLength of them) name the
// package; they count up to their first zero byte.
bool sidecarNames(const std::string& stored, const std::string& text);
