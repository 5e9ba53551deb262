// The filled width of a progress bar, free of windows.h for native tests.
#pragma once

// done / total of width, truncated toward zero. The numbers come from the
// setup program unchecked: a total of 0 or less, or a done of 0 or less,
// fill nothing; a done at or above the total fills the whole width.
int progressFillWidth(int total, int done, int width);
