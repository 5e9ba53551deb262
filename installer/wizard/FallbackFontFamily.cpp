#include "installer/wizard/FallbackFontFamily.h"

#include "toolkit/PictureCache.h"

#include <windows.h>

#include <objbase.h>

#include <gdiplus.h>

#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kTitleFonts = L"微软雅黑,黑体,宋体";

} // namespace

struct FallbackFontFamily::Impl {
    void pickFirst(const wchar_t* const names[], int count)
    {
        for (int i = 0; i < count && !family; ++i) {
            Gdiplus::GpFontFamily* created = nullptr;
            if (names[i] && Gdiplus::DllExports::GdipCreateFontFamilyFromName(names[i], nullptr, &created) ==
                                Gdiplus::Ok)
                family = created;
            else if (created)
                Gdiplus::DllExports::GdipDeleteFontFamily(created);
        }
    }

    Gdiplus::GpFontFamily* family = nullptr;
};

FallbackFontFamily::FallbackFontFamily() : impl_(std::make_unique<Impl>())
{
    PictureCache::instance(); // it runs GDI+
    std::vector<std::wstring> names;
    std::wstring list = kTitleFonts;
    for (size_t start = 0;;) {
        const size_t comma = list.find(L',', start);
        names.push_back(list.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    std::vector<const wchar_t*> pointers;
    for (const std::wstring& n : names)
        pointers.push_back(n.c_str());
    impl_->pickFirst(pointers.data(), static_cast<int>(pointers.size()));
}

FallbackFontFamily::FallbackFontFamily(const wchar_t* const names[], int count) : impl_(std::make_unique<Impl>())
{
    PictureCache::instance();
    impl_->pickFirst(names, count);
}

FallbackFontFamily::~FallbackFontFamily()
{
    if (impl_->family)
        Gdiplus::DllExports::GdipDeleteFontFamily(impl_->family);
}

Gdiplus::GpFontFamily* FallbackFontFamily::family() const
{
    return impl_->family;
}
