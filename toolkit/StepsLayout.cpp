/*
 * Computes label positions from left to right, each one derived from the label before it, without
 * creating any widget.
 */
#include "toolkit/StepsLayout.h"

namespace {

constexpr int kFirstX = 512;
constexpr int kY = 40;
constexpr int kHeight = 14;
constexpr int kSeparatorWidth = 6;

} // namespace

int stepsLabelWidth(std::size_t nameBytes)
{
    // Names are a few characters; keep a runaway length inside int.
    const int n = nameBytes > 100000 ? 100000 : static_cast<int>(nameBytes);
    return 6 * n + n / 2;
}

std::vector<StepsLabel> stepsLabelLayout(const std::vector<std::size_t>& nameBytes)
{
    std::vector<StepsLabel> labels;
    int x = kFirstX;
    for (std::size_t i = 0; i < nameBytes.size(); ++i) {
        if (i > 0) {
            // Refers into labels, so it is read only before the push_back, which may move the
            // elements. After a 4-byte name at 512, 26 wide, the separator goes to 543 and the
            // next step to 554.
            const StepsLabel& previous = labels.back();
            const int separatorX = previous.x + previous.w + 5;
            labels.push_back({true, separatorX, kY, kSeparatorWidth, kHeight});
            x = separatorX + 11;
        }
        labels.push_back({false, x, kY, stepsLabelWidth(nameBytes[i]), kHeight});
    }
    return labels;
}
