#include "installer/download/RedirectTarget.h"

namespace {

std::wstring lower(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

bool isSchemeChar(wchar_t c, bool first)
{
    const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    return letter || (!first && ((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.'));
}

// The scheme before "://" in lower case, or empty when the text has none.
std::wstring schemeOf(const std::wstring& url)
{
    std::size_t i = 0;
    while (i < url.size() && isSchemeChar(url[i], i == 0))
        ++i;
    if (i == 0 || url.compare(i, 3, L"://") != 0)
        return std::wstring();
    return lower(url.substr(0, i));
}

bool webScheme(const std::wstring& scheme)
{
    return scheme == L"http" || scheme == L"https";
}

} // namespace

bool redirectTarget(const std::wstring& base, const std::wstring& location, std::wstring* target)
{
    std::size_t first = 0, last = location.size();
    while (first < last && (location[first] == L' ' || location[first] == L'\t'))
        ++first;
    while (last > first && (location[last - 1] == L' ' || location[last - 1] == L'\t'))
        --last;
    std::wstring to = location.substr(first, last - first);
    const std::size_t fragment = to.find(L'#');
    if (fragment != std::wstring::npos)
        to.erase(fragment);
    const std::wstring from = schemeOf(base);
    if (to.empty() || !webScheme(from))
        return false;

    std::wstring url;
    const std::wstring scheme = schemeOf(to);
    if (!scheme.empty()) {
        url = to;
    } else if (to.compare(0, 2, L"//") == 0) {
        url = from + L":" + to;
    } else {
        const std::size_t hostAt = from.size() + 3;
        std::size_t pathAt = base.find_first_of(L"/?#", hostAt);
        if (pathAt == std::wstring::npos)
            pathAt = base.size();
        const std::wstring origin = base.substr(0, pathAt);
        std::wstring path = base.substr(pathAt);
        const std::size_t end = path.find_first_of(L"?#");
        if (end != std::wstring::npos)
            path.erase(end);
        if (path.empty())
            path = L"/";
        if (to[0] == L'/')
            url = origin + to;
        else if (to[0] == L'?')
            url = origin + path + to;
        else
            url = origin + path.substr(0, path.rfind(L'/') + 1) + to;
    }
    const std::wstring toScheme = schemeOf(url);
    if (!webScheme(toScheme) || (from == L"https" && toScheme == L"http"))
        return false;
    *target = url;
    return true;
}
