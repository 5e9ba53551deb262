#include "toolkit/GdiHolders.h"

#include "platform/TextConversion.h"

#include <cstring>

namespace simpleGUI {

DibSection::DibSection(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // positive: rows run bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bitmap_.reset(bmp);
    // A failed creation leaves the pointer null and the size 0 x 0, so the size never promises
    // pixels that do not exist.
    if (!bmp)
        return;
    bits_ = bits;
    width_ = width;
    height_ = height;
    // At 32 bits a row needs no padding, so width * height * 4 bytes cover the whole bitmap.
    if (bits_)
        std::memset(bits_, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

FontHandle::FontHandle(int height, bool bold, const char* face, bool underline)
{
    font_.reset(CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline ? TRUE : FALSE, FALSE,
                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                            VARIABLE_PITCH, shownText(face).c_str()));
}

} // namespace simpleGUI
