// Where a redirect leads (the download follows every redirect itself);
// free of Windows.
#pragma once

#include <string>

// The absolute URL that Location names, read against the URL that answered
// (absolute, "//host/...", "/path", a relative path or "?query"), without
// its fragment. False for an empty Location, a scheme other than http and
// https, and a step from https down to http, which WinHTTP refuses too.
bool redirectTarget(const std::wstring& base, const std::wstring& location, std::wstring* target);
