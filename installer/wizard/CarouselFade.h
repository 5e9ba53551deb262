// The install page's crossfade, free of Windows: the shown picture fades
// out, the index moves on and the next picture fades in, one step per
// tick of the page's switch timer. The opacity is sin(angle).
#pragma once

#include <cstdint>

struct CarouselFade {
    // The top of a fade-in: a quarter turn.
    static constexpr double kTopAngle = 1.570795;
    static constexpr double kStep = kTopAngle / 30;

    float angle = 0;       // radians, stored as a float on purpose: 31 steps a fade
    int32_t index = 0;     // picture shown
    bool switching = true; // a crossfade runs
    bool fadingIn = true;  // direction of the next step

    // The carousel period has passed: the next crossfade may run.
    void startSwitch() { switching = true; }
    // One step while switching; false when nothing moved. With count 0 or
    // less there are no pictures to move through and the index stays 0.
    bool step(int32_t count);
    // The opacity of the shown picture, from 0 to 1.
    double opacity() const;
};
