#include "installer/wizard/WelcomePage.h"

#include "installer/setup/InstallManager.h"
#include "installer/wizard/FallbackFontFamily.h"
#include "platform/TextConversion.h"
#include "toolkit/GdiplusHolders.h"
#include "toolkit/PictureCache.h"
#include "toolkit/TaviCheckBox.h"
#include "toolkit/TaviHyperlink.h"
#include "toolkit/TaviTextButton.h"
#include "toolkit/TaviWidgetImpl.h"
#include "toolkit/TextEffect.h"

#include <shellapi.h>

#include <cstring>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr int kTitleX = 291, kTitleY = 188;
constexpr int kTitleHeight = 32;
constexpr int kPixelsPerCharacter = 34;
constexpr ARGB kTitleColour = 0xFF005CB2;

} // namespace

class WelcomePage::Impl : public TaviActionListener {
public:
    Impl(WelcomePage* p, TaviActionListener* listener) : page(p), installListener(listener) {}

    void initUI();
    void actionPerformed(const char* command) override;
    void renderTitle();

    WelcomePage* page;
    TaviButton* customButton = nullptr;
    TaviTextButton* oneKeyButton = nullptr;
    TaviCheckBox* licenceBox = nullptr;
    // Owns the box until the page has a parent and takes it as a child.
    std::unique_ptr<TaviCheckBox> unattachedBox;
    TaviHyperlink* licenceLink = nullptr;
    TaviActionListener* installListener;
    simpleGUI::GdiplusBitmap title;
    int titleWidth = 0;
    bool titleRendered = false;
};

void WelcomePage::Impl::initUI()
{
    const IMConfig& config = InstallManager::instance().getConfig();

    customButton = new TaviButton("CustomInstall", "res/btnCustomInstall.png", 543, 408, 87, 15, 2);
    customButton->setPixelHitTest(false);
    customButton->setActionCommand("btnCustomInstall", installListener);
    customButton->setCursor("hand");

    oneKeyButton = new TaviTextButton(291, 259, 177, 43, "res/btnOneKeyInstall.png", "一键安装", 0xFFFFFF, 28,
                                      "微软雅黑");
    oneKeyButton->setActionCommand("btnOneKeyInstall", installListener);

    unattachedBox = std::make_unique<TaviCheckBox>(31, 408, "userLicense", "我已阅读并同意");
    licenceBox = unattachedBox.get();
    licenceBox->setChecked(true);
    licenceBox->setActionCommand("ckbUserLisence", this);

    licenceLink = new TaviHyperlink(config.userLicenseDesc.c_str());
    licenceLink->setActionCommand("linkUserLisence", this);

    TaviWidget::Impl& r = page->impl();
    r.addChild(licenceLink, static_cast<int>(page->children().size()));
    r.addChild(customButton, static_cast<int>(page->children().size()));
    r.addChild(oneKeyButton, static_cast<int>(page->children().size()));

    PicPosition character;
    auto found = config.pics.find("TaviCharacter");
    if (found != config.pics.end())
        character = found->second;
    r.addPicture("TaviCharacter", character.x, character.y);
    r.addPicture("res/oneKeyShadow.png", 291, 302);
}

void WelcomePage::Impl::actionPerformed(const char* command)
{
    if (!command)
        return;
    if (std::strcmp(command, "ckbUserLisence") == 0) {
        const ButtonState state = licenceBox->isChecked() ? ButtonNormal : ButtonDisabled;
        oneKeyButton->setState(state);
        customButton->setState(state);
    } else if (std::strcmp(command, "linkUserLisence") == 0) {
        const std::string url = InstallManager::instance().getConfig().userLicenseUrl;
        // An empty address would open whatever the shell makes of it.
        if (!url.empty())
            ShellExecuteW(nullptr, L"open", shownText(url.c_str()).c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
    }
}

void WelcomePage::Impl::renderTitle()
{
    titleRendered = true;
    PictureCache::instance(); // it runs GDI+
    // The configuration's text is code page 936 whatever the system's is.
    std::wstring text = shownText(InstallManager::instance().getConfig().welcomeText.c_str());
    text.push_back(L'\0');
    const size_t n = text.size(); // the terminating zero counts
    // Far wider than any window: no title rather than an overflowing width.
    if (n == 0 || n > 32767 / kPixelsPerCharacter)
        return;
    const int width = kPixelsPerCharacter * static_cast<int>(n);
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(width, kTitleHeight, 0, PixelFormat32bppPARGB, nullptr, &bitmap) != Ok)
        return;
    title.reset(bitmap);
    titleWidth = width;
    GpGraphics* g = nullptr;
    if (GdipGetImageGraphicsContext(bitmap, &g) != Ok)
        return;
    simpleGUI::GdiplusGraphics graphics(g);
    GdipGraphicsClear(g, 0x00FFFFFF);

    FallbackFontFamily fonts;
    if (!fonts.family())
        return;
    TextEffect effect;
    effect.draw(fonts.family(), width, kTitleColour, text.c_str(), 0.2f);
    if (effect.bitmap())
        GdipDrawImageRectRectI(g, effect.bitmap(), 0, 0, width, kTitleHeight, 0, 0, width, kTitleHeight,
                               UnitPixel, nullptr, nullptr, nullptr);
}

WelcomePage::WelcomePage(int width, int height, TaviActionListener* installListener)
    : Panel(0, width, height), impl_(std::make_unique<Impl>(this, installListener))
{
    impl_->initUI();
}

WelcomePage::~WelcomePage() = default;

void WelcomePage::onParentChanged()
{
    Panel::onParentChanged();
    impl().addChild(impl_->licenceBox, static_cast<int>(children().size()));
    impl_->unattachedBox.release(); // the tree owns it now
    impl().invalidate();
}

void WelcomePage::onPaintEnd(HDC dc, int, int, int, int)
{
    if (!dc)
        return;
    if (!impl_->titleRendered)
        impl_->renderTitle();
    if (!impl_->title)
        return;
    GpGraphics* g = nullptr;
    if (GdipCreateFromHDC(dc, &g) != Ok)
        return;
    simpleGUI::GdiplusGraphics graphics(g);
    GdipDrawImageRectI(g, impl_->title.get(), kTitleX, kTitleY, impl_->titleWidth, kTitleHeight);
}

TaviButton* WelcomePage::oneKeyButton() const
{
    return impl_->oneKeyButton;
}

TaviButton* WelcomePage::customInstallButton() const
{
    return impl_->customButton;
}

TaviCheckBox* WelcomePage::licenceBox() const
{
    return impl_->licenceBox;
}

Gdiplus::GpBitmap* WelcomePage::titleBitmap() const
{
    return impl_->title.get();
}
