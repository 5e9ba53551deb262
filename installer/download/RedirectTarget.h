// Where a redirect leads, for the redirects that WinHTTP does not follow
// itself (308 under Wine); free of Windows.
#pragma once

#include <string>

// The absolute URL that Location names, read against the URL that answered
// (absolute, "//host/...", "/path", a relative path or "?query"), without
// its fragment. False for an empty Location, a scheme other than http and
// https, and a step from https down to http, which WinHTTP refuses too.
bool redirectTarget(const std::wstring& base, const std::wstring& location, std::wstring* target);
