#include "installer/wizard/CarouselFade.h"

#include <cmath>

bool CarouselFade::step(int32_t count)
{
    if (!switching)
        return false;
    if (fadingIn) {
        angle = static_cast<float>(angle + kStep);
        if (static_cast<double>(angle) >= kTopAngle) {
            angle = static_cast<float>(kTopAngle);
            switching = false;
            fadingIn = false;
        }
    } else {
        angle = static_cast<float>(angle - kStep);
        if (angle <= 0) {
            angle = 0;
            fadingIn = true;
            index = count > 0 ? (index + 1) % count : 0;
        }
    }
    return true;
}

double CarouselFade::opacity() const
{
    return std::sin(static_cast<double>(angle));
}
