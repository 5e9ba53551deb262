#include "toolkit/ProgressFill.h"

int progressFillWidth(int total, int done, int width)
{
    if (width <= 0 || total <= 0 || done <= 0)
        return 0;
    if (done >= total)
        return width;
    // 0 < done < total, so the quotient lies in [0, width).
    return static_cast<int>(static_cast<double>(done) * width / total);
}
