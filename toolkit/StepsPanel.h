// The breadcrumb of the wizard's steps ("欢迎 > 下载安装 > 完成"), the
// current step in bold. The caller repaints after moving it.
#pragma once

#include "toolkit/Panel.h"

#include <memory>
#include <string>

class TaviTextField;

class StepsPanel : public Panel {
public:
    // At y 30, 30 high; the labels sit at y 40 below it (children are not
    // clipped to their parent). The first step is current.
    StepsPanel(const std::string names[3], int width);
    ~StepsPanel() override;

    // Both stop at the ends: next at the last step and previous at the
    // first change nothing.
    void next();
    void previous();

    int currentStep() const;
    int stepCount() const;
    TaviTextField* stepLabel(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
