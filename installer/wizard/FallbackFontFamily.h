// The first font family of a list that the system has, as a GDI+ family
// owned by the holder. By default the list is the welcome title's:
// 微软雅黑, 黑体, 宋体. UI thread only.
#pragma once

#include <memory>

namespace Gdiplus {
class GpFontFamily;
} // namespace Gdiplus

class FallbackFontFamily {
public:
    FallbackFontFamily();
    // The first of names that GDI+ creates from the installed fonts.
    FallbackFontFamily(const wchar_t* const names[], int count);
    ~FallbackFontFamily();
    FallbackFontFamily(const FallbackFontFamily&) = delete;
    FallbackFontFamily& operator=(const FallbackFontFamily&) = delete;

    // Null when none of the names could be created.
    Gdiplus::GpFontFamily* family() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
