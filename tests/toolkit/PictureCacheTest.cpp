#include "toolkit/PictureCache.h"

#include "toolkit/GdiHolders.h"
#include "toolkit/GdiplusHolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// The fixtures: "res/bands.png" is 100 x 50 RGBA with four 25-pixel bands,
// rows 0-29 opaque, 30-39 alpha 128, 40-49 transparent; "photo.jpg" is a
// 64 x 32 JPEG, orange left half, blue right half; "damaged.png" does not
// decode. The cache is process-wide, so tests that need a fresh entry spell
// the name in a letter case of their own (the resource lookup ignores it).
namespace {

// A COLORREF keeps red in the low byte: 0x563412 is red 0x12, green 0x34, blue 0x56.
constexpr uint32_t kBand[4] = {0x563412, 0x2828C8, 0x28C828, 0xC82828}; // COLORREFs
constexpr uint32_t kSentinel = 0xFF00FF;                                // magenta COLORREF
constexpr uint32_t kOrange = 0x1478E6;                                  // (230, 120, 20)

int red(uint32_t c) { return c & 0xFF; }
int green(uint32_t c) { return (c >> 8) & 0xFF; }
int blue(uint32_t c) { return (c >> 16) & 0xFF; }
// A plain COLORREF has zero here; picturePixel puts the pixel's alpha into this byte.
int alpha(uint32_t c) { return (c >> 24) & 0xFF; }

// Colour channels within tol of each other (JPEG and the premultiplied
// round trip are not exact).
::testing::AssertionResult closeTo(uint32_t actual, uint32_t expected, int tol)
{
    // Alpha is not compared, and the failure text masks it off, so tests that care about it check
    // it separately.
    if (std::abs(red(actual) - red(expected)) <= tol && std::abs(green(actual) - green(expected)) <= tol &&
        std::abs(blue(actual) - blue(expected)) <= tol)
        return ::testing::AssertionSuccess();
    char text[80];
    snprintf(text, sizeof text, "0x%06X is not within %d of 0x%06X", unsigned(actual & 0xFFFFFF), tol,
             unsigned(expected & 0xFFFFFF));
    return ::testing::AssertionFailure() << text;
}

uint32_t luminance(uint32_t c)
{
    const int l = static_cast<int>(0.3 * red(c) + 0.59 * green(c) + 0.11 * blue(c) + 0.5);
    return l | (l << 8) | (l << 16);
}

// A 32-bpp memory DC filled with the sentinel colour; pixels read back as
// COLORREFs, top-down coordinates.
class Canvas {
public:
    Canvas(int w, int h) : dib_(w, h), dc_(CreateCompatibleDC(nullptr))
    {
        old_ = SelectObject(dc_.get(), dib_.get());
        auto* p = static_cast<uint32_t*>(dib_.bits());
        for (int i = 0; i < w * h; ++i)
            p[i] = 0xFF00FF; // DIB order is 0x00RRGGBB: magenta either way
    }
    // Runs before the members are destroyed, so the bitmap is out of the DC when its holder
    // deletes it; GDI doesn't delete a bitmap that is still selected.
    ~Canvas() { SelectObject(dc_.get(), old_); }
    HDC dc() const { return dc_.get(); }
    uint32_t at(int x, int y) const
    {
        // GDI may batch drawing calls, so they have to be finished before the bitmap's memory is
        // read directly.
        GdiFlush();
        const auto* p = static_cast<const uint32_t*>(dib_.bits());
        // The rows are stored bottom-up: with height 50, y = 10 is row 39 in memory.
        const uint32_t v = p[(dib_.height() - 1 - y) * dib_.width() + x];
        // Swaps red and blue and drops the top byte: 0x00123456 in the bitmap becomes the COLORREF
        // 0x563412.
        return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
    }
    // Counts pixels that still have exactly the sentinel colour. Tests subtract this from the
    // canvas area to get the painted area, which works because none of the fixture colours is
    // magenta.
    int untouched() const
    {
        int n = 0;
        for (int y = 0; y < dib_.height(); ++y)
            for (int x = 0; x < dib_.width(); ++x)
                n += at(x, y) == kSentinel;
        return n;
    }

private:
    simpleGUI::DibSection dib_;
    simpleGUI::MemoryDC dc_;
    HGDIOBJ old_ = nullptr;
};

PictureCache& cache()
{
    return PictureCache::instance();
}

TEST(PictureCache, PixelsReadBackAsAlphaOverColorref)
{
    int w = -1, h = -1;
    ASSERT_TRUE(cache().pictureSize("res/bands.png", &w, &h));
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    EXPECT_TRUE(cache().get("res/bands.png", false)->hasAlpha());
    for (int band = 0; band < 4; ++band) {
        SCOPED_TRACE(band);
        // The middle of each 25-pixel band (12, 37, 62, 87), away from the neighbouring colours.
        const int x = band * 25 + 12;
        EXPECT_EQ(cache().picturePixel("res/bands.png", x, 10), 0xFF000000u | kBand[band]);
        const uint32_t half = cache().picturePixel("res/bands.png", x, 35);
        EXPECT_NEAR(alpha(half), 128, 1);
        // The tolerance is small enough to tell the two forms apart: a channel of 200 at alpha 128
        // would read about 100 if it were premultiplied.
        EXPECT_TRUE(closeTo(half, kBand[band], 3)); // straight colour, not premultiplied
        EXPECT_EQ(alpha(cache().picturePixel("res/bands.png", x, 45)), 0);
    }
    const int outside[][2] = {{-1, 0}, {0, -1}, {100, 0}, {0, 50}, {100000, 100000}};
    // Any point outside an existing picture reads as opaque black; a picture that can't be found
    // gives 0xFFFFFFFF instead.
    for (const auto& p : outside)
        EXPECT_EQ(cache().picturePixel("res/bands.png", p[0], p[1]), 0xFF000000u) << p[0] << "," << p[1];
}

TEST(PictureCache, JpegIsOpaqueWithoutAlpha)
{
    auto photo = cache().get("photo.jpg", false);
    ASSERT_TRUE(photo);
    EXPECT_FALSE(photo->hasAlpha());
    EXPECT_EQ(photo->width(), 64);
    EXPECT_EQ(photo->height(), 32);
    const uint32_t left = cache().picturePixel("photo.jpg", 8, 8);
    EXPECT_EQ(alpha(left), 0xFF);
    EXPECT_TRUE(closeTo(left, kOrange, 6));
}

TEST(PictureCache, GreyFirstLeavesPlainAndGreyEntries)
{
    const std::string name = "Photo.jpg";
    // The grey entry has to be the first request for this spelling, since the test is about what
    // that request leaves behind for the plain one.
    auto grey = cache().get(name, true);
    ASSERT_TRUE(grey);
    // The grey variant reports alpha even though the JPEG it is made from has none.
    EXPECT_TRUE(grey->hasAlpha());
    EXPECT_EQ(grey->width(), 64);

    auto plain = cache().get(name, false);
    ASSERT_TRUE(plain);
    EXPECT_NE(plain, grey);
    EXPECT_FALSE(plain->hasAlpha());
    EXPECT_TRUE(closeTo(cache().picturePixel(name, 8, 8), kOrange, 6));

    // Asked again, the grey entry answers without decoding anew, so the plain
    // entry is not replaced either.
    EXPECT_EQ(cache().get(name, true), grey);
    EXPECT_EQ(cache().get(name, false), plain);
}

TEST(PictureCache, GreyVariantKeepsAlphaAndTakesLuminance)
{
    Canvas canvas(100, 50);
    cache().drawPart(canvas.dc(), "RES/bands.png", 0, 0, 100, 50, 0, 0, 100, 50, true);
    for (int band = 0; band < 4; ++band) {
        SCOPED_TRACE(band);
        const int x = band * 25 + 12;
        // Band 0 is (18, 52, 86): 5.4 + 30.68 + 9.46 = 45.54, so a grey of 46 is expected.
        EXPECT_TRUE(closeTo(canvas.at(x, 10), luminance(kBand[band]), 3));
        EXPECT_EQ(canvas.at(x, 45), kSentinel); // transparent stays transparent
    }
    Canvas photo(64, 32);
    cache().drawPart(photo.dc(), "PHOTO.jpg", 0, 0, 64, 32, 0, 0, 64, 32, true);
    EXPECT_TRUE(closeTo(photo.at(8, 8), luminance(kOrange), 6));
    EXPECT_EQ(photo.untouched(), 0);
}

TEST(PictureCache, MissingPictureIsEmptyEverywhere)
{
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey);
        EXPECT_FALSE(cache().get("res/missing.png", grey));
        // The second request shows that a name which failed once gives the same empty answer
        // again.
        EXPECT_FALSE(cache().get("res/missing.png", grey));
    }
    // The starting value 7 shows that the sizes are set to zero even when the call returns false.
    int w = 7, h = 7;
    EXPECT_FALSE(cache().pictureSize("res/missing.png", &w, &h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(cache().picturePixel("res/missing.png", 0, 0), 0xFFFFFFFFu);

    Canvas canvas(40, 40);
    cache().drawPicture(canvas.dc(), "res/missing.png", 0, 0);
    cache().drawPart(canvas.dc(), "res/missing.png", 0, 0, 40, 40, 0, 0, 10, 10, false);
    cache().drawPart(canvas.dc(), "res/missing.png", 0, 0, 40, 40, 0, 0, 10, 10, true);
    EXPECT_EQ(canvas.untouched(), 40 * 40);
}

TEST(PictureCache, DamagedPictureIsAnEmptyPicture)
{
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey);
        auto picture = cache().get("damaged.png", grey);
        // A picture that exists but can't be decoded is an entry of size 0 x 0, not an empty
        // pointer. That is why pictureSize succeeds here, and why pixel (0, 0) already counts as
        // outside and reads as opaque black.
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), 0);
        EXPECT_EQ(picture->height(), 0);
    }
    int w = 7, h = 7;
    EXPECT_TRUE(cache().pictureSize("damaged.png", &w, &h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(cache().picturePixel("damaged.png", 0, 0), 0xFF000000u);

    Canvas canvas(40, 40);
    cache().drawPicture(canvas.dc(), "damaged.png", 0, 0);
    cache().drawPart(canvas.dc(), "damaged.png", 0, 0, 40, 40, 0, 0, 10, 10, true);
    EXPECT_EQ(canvas.untouched(), 40 * 40);
}

TEST(PictureCache, LetterCaseMakesSeparateEntriesOfOneResource)
{
    auto lower = cache().get("res/bands.png", false);
    auto upper = cache().get("RES/BANDS.PNG", false);
    ASSERT_TRUE(lower);
    ASSERT_TRUE(upper);
    // The cache keeps the spellings apart although both lead to the same resource, so one picture
    // can be held more than once.
    EXPECT_NE(lower, upper);
    EXPECT_EQ(upper->width(), lower->width());
}

TEST(PictureCache, DrawPictureBlendsAtItsCorner)
{
    Canvas canvas(140, 80);
    cache().drawPicture(canvas.dc(), "res/bands.png", 20, 10);
    EXPECT_EQ(canvas.at(19, 10), kSentinel);
    EXPECT_EQ(canvas.at(20, 10), kBand[0]);
    // Drawn at (20, 10), the picture covers x 20 to 119 and y 10 to 59, and its opaque rows end at
    // y 39. This is the last opaque pixel of the last band.
    EXPECT_EQ(canvas.at(119, 39), kBand[3]);
    EXPECT_EQ(canvas.at(120, 10), kSentinel);
    EXPECT_EQ(canvas.at(50, 55), kSentinel); // transparent rows blend, not copy
    EXPECT_EQ(canvas.at(50, 60), kSentinel);
    // Canvas (32, 45) is picture (12, 35), in the half-transparent rows. Each channel is about the
    // mean of band and background: blue (86 + 255) / 2 = 170 (0xAA), green 52 / 2 = 26 (0x1A), red
    // (18 + 255) / 2 = 136 (0x88).
    EXPECT_TRUE(closeTo(canvas.at(32, 45), 0xAA1A88 /* half band 0 over magenta */, 4));
}

// The part of "res/bands.png" drawn unscaled or scaled; the painted area
// and its colours show where the clipped source landed.
TEST(PictureCache, DrawPartClipsTheSourceToThePicture)
{
    struct Probe {
        int x, y;
        uint32_t colour; // kSentinel: not painted
    };
    struct Case {
        const char* what;
        int dst[4], src[4];
        int painted; // -1: not counted
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"inside, unscaled", {5, 5, 25, 30}, {25, 0, 25, 30}, 25 * 30,
         {{5, 5, kBand[1]}, {29, 34, kBand[1]}, {30, 5, kSentinel}, {5, 35, kSentinel}}},
        {"sticks out left and top", {0, 0, 30, 30}, {-10, -10, 30, 30}, 20 * 20,
         {{9, 15, kSentinel}, {10, 10, kBand[0]}, {29, 29, kBand[0]}}},
        {"sticks out right, scaled twice", {0, 0, 200, 100}, {50, 0, 100, 50}, -1,
         {{20, 20, kBand[2]}, {80, 20, kBand[3]}, {110, 20, kSentinel}, {190, 50, kSentinel}}},
        {"wholly outside", {0, 0, 50, 50}, {100, 0, 10, 10}, 0, {}},
        {"above the picture", {0, 0, 50, 50}, {0, -20, 10, 20}, 0, {}},
        {"zero source width", {0, 0, 50, 50}, {10, 0, 0, 10}, 0, {}},
        {"zero source height", {0, 0, 50, 50}, {10, 0, 10, 0}, 0, {}},
        {"negative source width", {0, 0, 50, 50}, {40, 0, -20, 10}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(200, 100);
        cache().drawPart(canvas.dc(), "res/bands.png", c.dst[0], c.dst[1], c.dst[2], c.dst[3], c.src[0], c.src[1],
                         c.src[2], c.src[3], false);
        if (c.painted >= 0) {
            EXPECT_EQ(200 * 100 - canvas.untouched(), c.painted);
        }
        for (const Probe& p : c.probes) {
            if (p.colour == kSentinel)
                EXPECT_EQ(canvas.at(p.x, p.y), kSentinel) << p.x << "," << p.y;
            else
                EXPECT_TRUE(closeTo(canvas.at(p.x, p.y), p.colour, 2)) << p.x << "," << p.y;
        }
    }
}

// What a graphics reports after its settings were set to these values
// directly: GDI+ may normalise some of them.
struct GraphicsState {
    int compositing = -1, interpolation = -1, smoothing = -1, pixelOffset = -1, quality = -1;
    bool operator==(const GraphicsState& o) const
    {
        return compositing == o.compositing && interpolation == o.interpolation && smoothing == o.smoothing &&
               pixelOffset == o.pixelOffset && quality == o.quality;
    }
};

// Lets GoogleTest print both states by name when a comparison fails.
std::ostream& operator<<(std::ostream& os, const GraphicsState& s)
{
    return os << "{mode " << s.compositing << ", interpolation " << s.interpolation << ", smoothing " << s.smoothing
              << ", pixel offset " << s.pixelOffset << ", quality " << s.quality << "}";
}

GraphicsState stateOf(GpGraphics* g)
{
    CompositingMode mode;
    InterpolationMode interpolation;
    SmoothingMode smoothing;
    PixelOffsetMode offset;
    CompositingQuality quality;
    GdipGetCompositingMode(g, &mode);
    GdipGetInterpolationMode(g, &interpolation);
    GdipGetSmoothingMode(g, &smoothing);
    GdipGetPixelOffsetMode(g, &offset);
    GdipGetCompositingQuality(g, &quality);
    return {mode, interpolation, smoothing, offset, quality};
}

class Surface {
public:
    Surface()
    {
        GpBitmap* b = nullptr;
        // With stride 0 and no pixel pointer, GDI+ allocates the pixel memory itself.
        GdipCreateBitmapFromScan0(300, 200, 0, PixelFormat32bppPARGB, nullptr, &b);
        bitmap_.reset(b);
        GpGraphics* g = nullptr;
        GdipGetImageGraphicsContext(b, &g);
        graphics_.reset(g);
    }
    GpGraphics* graphics() const { return graphics_.get(); }

private:
    simpleGUI::GdiplusBitmap bitmap_;
    // Declared after the bitmap, so it is destroyed first; the graphics draws into that bitmap.
    simpleGUI::GdiplusGraphics graphics_;
};

// Sets the values on a graphics of its own and reads them back, so both sides of a comparison have
// been through GDI+ in the same way.
GraphicsState expected(int mode, int interpolation, int smoothing, int offset, int quality)
{
    Surface s;
    GpGraphics* g = s.graphics();
    GdipSetCompositingMode(g, static_cast<CompositingMode>(mode));
    GdipSetInterpolationMode(g, static_cast<InterpolationMode>(interpolation));
    GdipSetSmoothingMode(g, static_cast<SmoothingMode>(smoothing));
    GdipSetPixelOffsetMode(g, static_cast<PixelOffsetMode>(offset));
    GdipSetCompositingQuality(g, static_cast<CompositingQuality>(quality));
    return stateOf(g);
}

TEST(PictureCache, CompositingAndQualityFollowAlphaAndScale)
{
    GpImageAttributes* raw = nullptr;
    ASSERT_EQ(GdipCreateImageAttributes(&raw), Ok);
    simpleGUI::GdiplusImageAttributes attributes(raw);
    // The first number of each expected state is 1 (source copy) only for a picture without alpha
    // drawn without attributes; otherwise it is 0 (source over). The rest depend on scale, and
    // shrinking wins: 20 x 20 drawn as 40 x 10 gets the shrink settings although its width grows.
    struct Case {
        const char* what;
        const char* picture;
        bool attributes;
        int dstW, dstH;
        GraphicsState want;
    };
    // Sources are 20 x 20 parts of the pictures.
    const Case cases[] = {
        {"opaque, natural size", "photo.jpg", false, 20, 20, expected(1, 0, 3, 3, 1)},
        {"opaque with attributes", "photo.jpg", true, 20, 20, expected(0, 0, 3, 3, 1)},
        {"alpha, natural size", "res/bands.png", false, 20, 20, expected(0, 0, 3, 3, 1)},
        {"shrunk", "photo.jpg", false, 10, 10, expected(1, 7, 0, 0, 0)},
        {"shrunk in height only", "photo.jpg", false, 40, 10, expected(1, 7, 0, 0, 0)},
        {"enlarged", "photo.jpg", false, 40, 40, expected(1, 5, 1, 4, 1)},
        {"enlarged in width only", "res/bands.png", false, 40, 20, expected(0, 5, 1, 4, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new graphics, since the settings stay on it after the draw and would
        // carry over.
        Surface s;
        cache().drawPart(s.graphics(), c.picture, 0, 0, c.dstW, c.dstH, 0, 0, 20, 20, false,
                         c.attributes ? attributes.get() : nullptr);
        EXPECT_EQ(stateOf(s.graphics()), c.want);
    }
    Surface natural;
    // Drawing a whole picture uses the same settings as an unscaled part.
    cache().drawPicture(natural.graphics(), "photo.jpg", 3, 3);
    EXPECT_EQ(stateOf(natural.graphics()), expected(1, 0, 3, 3, 1));
}

} // namespace
