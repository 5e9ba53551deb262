#include "toolkit/PictureCache.h"

#include "configvalues/PackedResources.h"
#include "toolkit/GdiplusHolders.h"
#include "toolkit/PictureGeometry.h"

#include <map>
#include <vector>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr uint32_t kUnreadablePixel = 0xFF000000;
constexpr uint32_t kMissingPicture = 0xFFFFFFFF;

// COM objects end with Release, not delete.
struct ReleaseStream {
    void operator()(IStream* s) const { s->Release(); }
};
using StreamHolder = std::unique_ptr<IStream, ReleaseStream>;

// The resource's bytes, copied; false when it cannot be found or read.
bool readResource(const std::string& name, std::vector<unsigned char>* bytes)
{
    HRSRC info = FindResourceA(nullptr, name.c_str(), MAKEINTRESOURCEA(RT_INSTALLDATA));
    if (!info)
        return false;
    HGLOBAL loaded = LoadResource(nullptr, info);
    if (!loaded)
        return false;
    const void* data = LockResource(loaded);
    const DWORD size = SizeofResource(nullptr, info);
    if (!data || size == 0)
        return false;
    const auto* p = static_cast<const unsigned char*>(data);
    bytes->assign(p, p + size);
    return true;
}

// Decodes the bytes and keeps only the premultiplied copy. Data that GDI+
// cannot read gives an empty picture.
std::shared_ptr<LoadedPicture> decode(const std::vector<unsigned char>& bytes)
{
    IStream* raw = nullptr;
    // TRUE makes the stream free its memory block on its last release.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &raw)) || !raw)
        return LoadedPicture::fromBitmap(nullptr);
    StreamHolder stream(raw);
    ULONG written = 0;
    const LARGE_INTEGER start{};
    // Writing leaves the position at the end, so the stream is rewound before GDI+ reads it. A
    // short write counts as a failure.
    if (FAILED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) ||
        written != bytes.size() || FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return LoadedPicture::fromBitmap(nullptr);
    GpBitmap* decoded = nullptr;
    if (GdipCreateBitmapFromStream(stream.get(), &decoded) != Ok)
        decoded = nullptr;
    // GDI+ may read from the stream as long as the decoded bitmap lives. Declared after the
    // stream, the bitmap is destroyed before it; keep that order.
    simpleGUI::GdiplusBitmap source(decoded);
    return LoadedPicture::fromBitmap(source.get());
}

// One rectangle of a picture with the quality settings for its scale, which
// stay on the graphics afterwards.
void drawRect(GpGraphics* g, const LoadedPicture& picture, const PictureRect& dst, const PictureRect& src,
              GpImageAttributes* attributes)
{
    if (!g || !picture.bitmap())
        return;
    // The settings depend on alpha, on the attributes and on both sizes, so they are worked out
    // anew for each draw.
    const PictureDrawSettings s =
        pictureDrawSettings(picture.hasAlpha(), attributes != nullptr, dst.w, dst.h, src.w, src.h);
    GdipSetCompositingMode(g, static_cast<CompositingMode>(s.compositingMode));
    GdipSetInterpolationMode(g, static_cast<InterpolationMode>(s.interpolationMode));
    GdipSetSmoothingMode(g, static_cast<SmoothingMode>(s.smoothingMode));
    GdipSetPixelOffsetMode(g, static_cast<PixelOffsetMode>(s.pixelOffsetMode));
    GdipSetCompositingQuality(g, static_cast<CompositingQuality>(s.compositingQuality));
    GdipDrawImageRectRectI(g, picture.bitmap(), dst.x, dst.y, dst.w, dst.h, src.x, src.y, src.w, src.h, UnitPixel,
                           attributes, nullptr, nullptr);
}

// A null DC or a failed creation gives an empty holder, which drawRect turns into no drawing.
simpleGUI::GdiplusGraphics graphicsOn(HDC dc)
{
    GpGraphics* g = nullptr;
    if (!dc || GdipCreateFromHDC(dc, &g) != Ok)
        g = nullptr;
    return simpleGUI::GdiplusGraphics(g);
}

} // namespace

struct PictureCache::Impl {
    // A null entry means that the resource was not found; an entry without a bitmap means that it
    // was found but did not decode.
    std::map<std::string, std::shared_ptr<LoadedPicture>> entries;
    PictureCache* owner = nullptr;
    ULONG_PTR gdiplusToken = 0;
};

PictureCache& PictureCache::instance()
{
    static PictureCache cache;
    return cache;
}

PictureCache::PictureCache() : impl_(std::make_unique<Impl>())
{
    impl_->owner = this;
    GdiplusStartupInput input; // version 1, background thread and codecs on
    GdiplusStartup(&impl_->gdiplusToken, &input, nullptr);
}

PictureCache::~PictureCache()
{
    // Every bitmap goes while GDI+ still runs.
    impl_->entries.clear();
    // Pointers handed out by get must be gone by now, since a picture's destructor calls GDI+.
    GdiplusShutdown(impl_->gdiplusToken);
}

std::shared_ptr<LoadedPicture> PictureCache::get(const std::string& name, bool grey)
{
    // "logo" in grey is stored as "logo~GREY", so plain names must not end that way.
    const std::string key = grey ? name + "~GREY" : name;
    auto found = impl_->entries.find(key);
    // A stored null is a hit too: a missing plain picture is not searched for again.
    if (found != impl_->entries.end())
        return found->second;

    // A first grey request reads and decodes the resource even if the plain picture is cached, and
    // replaces that entry. Holders of the earlier picture keep it alive through their own
    // pointers.
    std::shared_ptr<LoadedPicture> plain;
    {
        std::vector<unsigned char> bytes;
        if (!readResource(name, &bytes)) {
            // Remembered under the plain name only: a grey request looks again.
            impl_->entries[name] = nullptr;
            return nullptr;
        }
        plain = decode(bytes);
    }
    impl_->entries[name] = plain;
    if (!grey)
        return plain;
    // Dereferencing is fine because decode returns a picture even for unreadable data.
    std::shared_ptr<LoadedPicture> greyPicture = LoadedPicture::greyOf(*plain);
    impl_->entries[key] = greyPicture;
    return greyPicture;
}

void PictureCache::drawPicture(HDC dc, const std::string& name, int x, int y)
{
    // The graphics object lives only for this call, so it is deleted before the caller goes on
    // with the DC.
    simpleGUI::GdiplusGraphics g = graphicsOn(dc);
    drawPicture(g.get(), name, x, y);
}

void PictureCache::drawPicture(GpGraphics* graphics, const std::string& name, int x, int y)
{
    std::shared_ptr<LoadedPicture> picture = get(name, false);
    if (!picture)
        return;
    const int w = picture->width(), h = picture->height();
    drawRect(graphics, *picture, {x, y, w, h}, {0, 0, w, h}, nullptr);
}

void PictureCache::drawPart(HDC dc, const std::string& name, int dstX, int dstY, int dstW, int dstH, int srcX,
                            int srcY, int srcW, int srcH, bool grey)
{
    simpleGUI::GdiplusGraphics g = graphicsOn(dc);
    drawPart(g.get(), name, dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH, grey, nullptr);
}

void PictureCache::drawPart(GpGraphics* graphics, const std::string& name, int dstX, int dstY, int dstW, int dstH,
                            int srcX, int srcY, int srcW, int srcH, bool grey, GpImageAttributes* attributes)
{
    std::shared_ptr<LoadedPicture> picture = get(name, grey);
    if (!picture)
        return;
    PicturePart part;
    // A false result means nothing to draw; otherwise the clipped rectangles replace those passed
    // in.
    if (!clipPicturePart({dstX, dstY, dstW, dstH}, {srcX, srcY, srcW, srcH}, picture->width(), picture->height(),
                         &part))
        return;
    drawRect(graphics, *picture, part.dst, part.src, attributes);
}

bool PictureCache::pictureSize(const std::string& name, int* w, int* h)
{
    std::shared_ptr<LoadedPicture> picture = get(name, false);
    // A missing picture gives 0 x 0 and false, an undecodable one 0 x 0 and true.
    const int pw = picture ? picture->width() : 0;
    const int ph = picture ? picture->height() : 0;
    if (w)
        *w = pw;
    if (h)
        *h = ph;
    return picture != nullptr;
}

uint32_t PictureCache::picturePixel(const std::string& name, int x, int y)
{
    std::shared_ptr<LoadedPicture> picture = get(name, false);
    if (!picture)
        return kMissingPicture;
    // An undecodable picture and a point outside both give opaque black, unlike a missing
    // resource.
    if (!picture->bitmap() || x < 0 || y < 0 || x >= picture->width() || y >= picture->height())
        return kUnreadablePixel;
    // The result below swaps red and blue and keeps alpha and green: 0xFF112233 becomes
    // 0xFF332211.
    ARGB argb = 0;
    if (GdipBitmapGetPixel(picture->bitmap(), x, y, &argb) != Ok)
        return kUnreadablePixel;
    // GDI+ gives 0xAARRGGBB; callers compare with COLORREFs.
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}
