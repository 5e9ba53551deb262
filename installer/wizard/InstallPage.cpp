#include "installer/wizard/InstallPage.h"

#include "configvalues/PackedResources.h"
#include "installer/setup/InstallManager.h"
#include "installer/wizard/CarouselFade.h"
#include "installer/wizard/ProgressText.h"
#include "toolkit/Event.h"
#include "toolkit/GdiplusHolders.h"
#include "toolkit/PictureCache.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/TaviActionListener.h"
#include "toolkit/TaviTextField.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/Timer.h"
#include "toolkit/WidgetGeometry.h"

#include <cstring>
#include <string>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr const char* kDownloading = "正在为您下载游戏  ";
constexpr const char* kInstalling = "正在为您安装游戏  ";

TaviTextField* line(const char* text, int x, int y, int w, COLORREF colour)
{
    return new TaviTextField(text, x, y, w, 32, 22, colour, 1, 1, "微软雅黑");
}

} // namespace

class InstallPage::Impl : public TaviActionListener, public EventListener {
public:
    explicit Impl(InstallPage* p) : page(p) {}
    ~Impl() override = default;

    void initUI();
    void actionPerformed(const char*) override {}
    void onEvent(const char* source, const char* event, intptr_t a, intptr_t b) override;
    // Repaints only a text that changed: progress comes up to every 16 ms
    // and its texts change about once a second.
    void setTexts(TaviTextField* field, TaviTextField* shadow, const std::string& text)
    {
        for (TaviTextField* f : {field, shadow}) {
            if (f->text() == text)
                continue;
            f->setText(text.c_str(), false, false);
            f->impl().invalidate();
        }
    }

    InstallPage* page;
    ProgressBar* progressBar = nullptr;
    CarouselFade fade;
    Timer carouselTimer{"carouselTimer"};
    Timer switchTimer{"switchTimer"};
    TaviTextField* statusLine = nullptr;
    TaviTextField* statusShadow = nullptr;
    TaviTextField* detailLine = nullptr;
    TaviTextField* detailShadow = nullptr;
    DownloadSpeed speed;
    int64_t bytesPerUnit = 1;
};

void InstallPage::Impl::initUI()
{
    const int w = page->width(), h = page->height();
    fade = CarouselFade();
    progressBar = new ProgressBar(h - 49);
    page->impl().addChild(progressBar, static_cast<int>(page->children().size()));
    // The embedded road downloads nothing: it installs from the first frame.
    const char* first =
        InstallManager::instance().getConfig().installerInRes ? "正在为您安装游戏 " : "正在为您下载游戏 ";
    statusLine = line(first, 0, h - 76, w, 0xFFFFFF);
    statusShadow = line(first, 1, h - 75, w, 0);
    detailLine = line("", 0, h - 30, w, 0xFFFFFF);
    detailShadow = line("", 1, h - 29, w, 0);
    for (TaviWidget* f : std::initializer_list<TaviWidget*>{statusShadow, statusLine, detailShadow, detailLine})
        page->impl().addChild(f, static_cast<int>(page->children().size()));
    carouselTimer.events().subscribe(this);
    switchTimer.events().subscribe(this);
}

void InstallPage::Impl::onEvent(const char* source, const char* event, intptr_t, intptr_t)
{
    if (!source || !event || std::strcmp(event, "timeout") != 0)
        return;
    if (std::strcmp(source, "carouselTimer") == 0) {
        fade.startSwitch();
    } else if (std::strcmp(source, "switchTimer") == 0) {
        // Without carousel pictures a fade step changes no pixel: the page
        // is not repainted for it.
        const int count = InstallManager::instance().getConfig().carouselCount;
        if (fade.step(count) && count > 0)
            page->impl().invalidate();
    }
}

InstallPage::InstallPage(int width, int height) : Panel(0, width, height), impl_(std::make_unique<Impl>(this))
{
    impl_->initUI();
}

InstallPage::~InstallPage() = default;

void InstallPage::startCarousel(int carouselTime)
{
    impl_->switchTimer.start(5);
    // A negative time from the configuration must not become a huge period.
    impl_->carouselTimer.start(static_cast<unsigned>(carouselTime > 0 ? carouselTime : 0) + 150);
}

void InstallPage::stopCarousel()
{
    impl_->carouselTimer.stop();
    impl_->switchTimer.stop();
}

void InstallPage::setProgressUnit(int bytesPerUnit)
{
    impl_->bytesPerUnit = bytesPerUnit > 0 ? bytesPerUnit : 1;
}

void InstallPage::updateProgress(std::int64_t total, std::int64_t done)
{
    Impl& r = *impl_;
    const BarValues bar = barValues(total, done);
    r.progressBar->setProgress(bar.total, bar.done);
    const std::string percent = std::to_string(progressPercent(total, done)) + "% ";
    InstallManager& manager = InstallManager::instance();
    switch (manager.state) {
    case STATE_DOWNLOADING: {
        r.setTexts(r.statusLine, r.statusShadow, kDownloading + percent);
        const int64_t unit = r.bytesPerUnit;
        const double bytesPerSecond = r.speed.update(done * unit, GetTickCount());
        const std::string detail = "游戏包体" + packageSizeText(total * unit) + "M，速度" +
                                   std::to_string(kilobytesPerSecond(bytesPerSecond)) + "K/s (V" + manager.version +
                                   ")  ";
        r.setTexts(r.detailLine, r.detailShadow, detail);
        break;
    }
    case STATE_INSTALLING:
        r.setTexts(r.statusLine, r.statusShadow, kInstalling + percent);
        r.setTexts(r.detailLine, r.detailShadow, "");
        break;
    case STATE_NO_PACKAGE:
        r.setTexts(r.statusLine, r.statusShadow, "");
        r.setTexts(r.detailLine, r.detailShadow, "");
        break;
    default:
        break;
    }
}

void InstallPage::onPaintBegin(HDC dc, int areaX, int areaY, int areaW, int areaH)
{
    // Only the part under the repainted area: a progress repaint covers a
    // text line, and the colour matrix makes every drawn pixel cost.
    WidgetRect part;
    if (!dc || !intersectRects({areaX - x(), areaY - y(), areaW, areaH}, {0, 0, width(), height()}, &part))
        return;
    GpGraphics* g = nullptr;
    if (GdipCreateFromHDC(dc, &g) != Ok)
        return;
    simpleGUI::GdiplusGraphics graphics(g);
    GpImageAttributes* a = nullptr;
    if (GdipCreateImageAttributes(&a) != Ok)
        return;
    simpleGUI::GdiplusImageAttributes attributes(a);
    ColorMatrix matrix = {};
    for (int i = 0; i < 5; ++i)
        matrix.m[i][i] = 1.0f;
    matrix.m[3][3] = static_cast<float>(impl_->fade.opacity());
    GdipSetImageAttributesColorMatrix(a, ColorAdjustTypeDefault, TRUE, &matrix, nullptr, ColorMatrixFlagsDefault);
    const std::string picture = carouselResourceName(static_cast<size_t>(impl_->fade.index));
    PictureCache::instance().drawPart(g, picture, x() + part.x, y() + part.y, part.w, part.h, part.x, part.y, part.w,
                                      part.h, false, a);
}

ProgressBar* InstallPage::progressBar() const { return impl_->progressBar; }
TaviTextField* InstallPage::statusLine() const { return impl_->statusLine; }
TaviTextField* InstallPage::statusShadow() const { return impl_->statusShadow; }
TaviTextField* InstallPage::detailLine() const { return impl_->detailLine; }
TaviTextField* InstallPage::detailShadow() const { return impl_->detailShadow; }
const CarouselFade& InstallPage::fade() const { return impl_->fade; }
