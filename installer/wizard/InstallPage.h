// The page shown while the game's package downloads and installs: a
// carousel of full-page pictures ("CAROUSELPIC0", "CAROUSELPIC1", ...) that
// crossfade one into the next, and over them a progress bar and two centred
// white lines with black shadows: the phase and percentage, and the package
// size, the download speed of the last three seconds and the version.
// It starts nothing and reports nothing. UI thread only.
#pragma once

#include "toolkit/Panel.h"

#include <cstdint>
#include <memory>

class ProgressBar;
class TaviTextField;
struct CarouselFade;

class InstallPage : public Panel {
public:
    // At (0, 0); the carousel stands still until startCarousel.
    InstallPage(int width, int height);
    ~InstallPage() override;

    // A fade step every 5 ms while a crossfade runs, a crossfade every
    // carouselTime + 150 ms. Restarts running timers.
    void startCarousel(int carouselTime);
    // Stops both carousel timers (the install is complete).
    void stopCarousel();
    // The bar, and the texts for the InstallManager's install state.
    void updateProgress(std::int64_t total, std::int64_t done);
    // Bytes per unit of the values that updateProgress gets, for the size
    // and speed texts: 1 (the default) for bytes, 1000 for a download
    // reported in thousands of bytes (a package above 1,000,000,000 bytes).
    void setProgressUnit(int bytesPerUnit);

    // The carousel picture under the children.
    void onPaintBegin(HDC dc, int x, int y, int w, int h) override;

    ProgressBar* progressBar() const;
    TaviTextField* statusLine() const;
    TaviTextField* statusShadow() const;
    TaviTextField* detailLine() const;
    TaviTextField* detailShadow() const;
    const CarouselFade& fade() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};
