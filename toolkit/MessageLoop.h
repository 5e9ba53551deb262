// The UI thread's message loop. Messages whose top-level window is a
// "SimpleWindow" are offered to its object's preTranslateMessage first.
#pragma once

// Returns the quit code, or -1 when fetching a message fails.
int runMessageLoop();
