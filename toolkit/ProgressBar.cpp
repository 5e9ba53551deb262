/*
 * Shows progress as two entries in the widget's draw list, the background and then the filled part
 * over it. setProgress stores the new numbers and has refresh rebuild the list only when the
 * fill's width in pixels differs.
 */
#include "toolkit/ProgressBar.h"

#include "toolkit/PictureCache.h"
#include "toolkit/ProgressFill.h"
#include "toolkit/TaviWidgetImpl.h"

struct ProgressBar::Impl {
    ProgressBar* owner = nullptr;
    int total = 1;
    int done = 0;
    const char* fillPicture = "res/progress.png";
    const char* backgroundPicture = "res/progressBg.png";
};

ProgressBar::ProgressBar(int y) : TaviWidget("ProgressBar"), impl_(std::make_unique<Impl>())
{
    impl_->owner = this;
    int w = 0, h = 0;
    if (PictureCache::instance().pictureSize(impl_->backgroundPicture, &w, &h))
        setGeometry(39, y, w, h);
    // Comes after setGeometry, since the fill is measured from the width.
    refresh();
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::setProgress(int total, int done)
{
    // Taken before the new numbers are stored. At a width of 200, going from 10 to 14 of 1000
    // stays at 2 pixels and repaints nothing.
    const int before = progressFillWidth(impl_->total, impl_->done, width());
    impl_->total = total;
    impl_->done = done;
    // Progress comes many times a second and mostly moves the fill by less
    // than a pixel: nothing to paint then.
    if (progressFillWidth(total, done, width()) == before)
        return;
    refresh();
    TaviWidget::impl().invalidate();
}

void ProgressBar::refresh()
{
    TaviWidget::Impl& list = TaviWidget::impl();
    list.clearDrawList();
    list.addPicture(impl_->backgroundPicture, 0, 0);
    const int fill = progressFillWidth(impl_->total, impl_->done, width());
    if (fill > 0)
        list.addPictureRect(impl_->fillPicture, 0, 0, fill, height(), 0, 0, fill, height());
}

int ProgressBar::total() const { return impl_->total; }
int ProgressBar::done() const { return impl_->done; }
