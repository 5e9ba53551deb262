// Whether a file lies directly in a folder, by the two final paths that the
// system gives for their handles. Free of Windows, so that the rule is
// tested as a table.
#pragma once

#include <string>

// True when file is folder, one backslash and a name of its own (no
// further backslash, not "." or ".."). Both come from the same call on the
// same volume, so the folder's part is spelled the same: it is compared
// exactly, and an empty folder matches nothing.
bool liesDirectlyIn(const std::wstring& folder, const std::wstring& file);
