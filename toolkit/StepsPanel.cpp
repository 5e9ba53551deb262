/*
 * Shows the setup steps as a row of text labels and moves a highlight along them. The constructor
 * copies the names and builds the labels at the positions the layout function gives; next and
 * previous then both go through one move routine, which keeps exactly one step highlighted.
 */
#include "toolkit/StepsPanel.h"

#include "toolkit/StepsLayout.h"
#include "toolkit/TaviTextField.h"
#include "toolkit/TaviWidgetImpl.h"

#include <vector>

namespace {

constexpr int kStepCount = 3;
constexpr const char* kFont = "simsun";
constexpr int kFontSize = 12;

} // namespace

struct StepsPanel::Impl {
    void buildLabels();
    void move(int by);

    StepsPanel* owner = nullptr;
    std::vector<TaviTextField*> stepLabels; // children of the panel
    std::vector<TaviTextField*> separators;
    std::vector<std::string> names;
    int current = 0;
    int stepCount = kStepCount;
    COLORREF colour = 0xB25C00;
};

// Runs once, from the constructor, after owner is set: it appends to both label vectors without
// emptying them. The layout holds one non-separator entry per name, in the same order, so step
// stays a valid index into names.
void StepsPanel::Impl::buildLabels()
{
    current = 0;
    std::vector<std::size_t> lengths;
    for (const std::string& name : names)
        lengths.push_back(name.size());
    const std::vector<StepsLabel> layout = stepsLabelLayout(lengths);
    std::size_t step = 0;
    for (const StepsLabel& l : layout) {
        const char* text = l.separator ? ">" : names[step].c_str();
        auto* label = new TaviTextField(text, l.x, l.y, l.w, l.h, kFontSize, colour, 0, 0, kFont);
        owner->impl().addChild(label, static_cast<int>(owner->children().size()));
        if (l.separator) {
            separators.push_back(label);
        } else {
            if (step == 0)
                label->setHighlight(true);
            stepLabels.push_back(label);
            ++step;
        }
    }
}

// With three steps and current at 2, a move by 1 gives target 3 and changes nothing. The old label
// is switched off before current is overwritten, since its index is lost afterwards.
void StepsPanel::Impl::move(int by)
{
    const int target = current + by;
    // Past either end there is no label to highlight.
    if (target < 0 || target >= static_cast<int>(stepLabels.size()))
        return;
    stepLabels[current]->setHighlight(false);
    current = target;
    stepLabels[current]->setHighlight(true);
}

StepsPanel::StepsPanel(const std::string names[3], int width) : Panel(30, width, 30), impl_(std::make_unique<Impl>())
{
    impl_->owner = this;
    // The array parameter is really a pointer, so the caller must supply at least three names.
    for (int i = 0; i < kStepCount; ++i)
        impl_->names.push_back(names[i]);
    impl_->buildLabels();
}

StepsPanel::~StepsPanel() = default;

void StepsPanel::next()
{
    impl_->move(1);
}

void StepsPanel::previous()
{
    impl_->move(-1);
}

int StepsPanel::currentStep() const { return impl_->current; }
int StepsPanel::stepCount() const { return impl_->stepCount; }

TaviTextField* StepsPanel::stepLabel(int index) const
{
    if (index < 0 || index >= static_cast<int>(impl_->stepLabels.size()))
        return nullptr;
    return impl_->stepLabels[index];
}
