// A proportion shown as the left part of "res/progress.png" laid over
// "res/progressBg.png", the fill cut, not stretched.
#pragma once

#include "toolkit/TaviWidget.h"

#include <memory>

class ProgressBar : public TaviWidget {
public:
    // At (39, y) in the background picture's size; without that picture the
    // geometry stays as the widget base starts it.
    explicit ProgressBar(int y);
    ~ProgressBar() override;

    // Any numbers: a total of 0 or less and a done of 0 or less show no
    // fill, a done at or above the total the whole fill. Redraws and repaints
    // only when the filled width changes.
    void setProgress(int total, int done);
    void refresh() override;

    int total() const;
    int done() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
