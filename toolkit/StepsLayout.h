// Where the steps panel puts its labels, free of windows.h for native tests.
#pragma once

#include <cstddef>
#include <vector>

struct StepsLabel {
    bool separator; // the ">" between two steps
    int x, y, w, h;
};

// The labels in child order (step, ">", step, ...) for step names of the
// given byte lengths in the thread code page (a Chinese character counts 2):
// a step is 6 * n + n / 2 wide, the first at x 512, each ">" 5 right of the
// step before it and 6 wide, each next step 11 right of its ">"; all at y 40
// and 14 high.
std::vector<StepsLabel> stepsLabelLayout(const std::vector<std::size_t>& nameBytes);

int stepsLabelWidth(std::size_t nameBytes);
