// The UI thread's message loop. Messages whose top-level window is a
// "SimpleWindow" are offered to its object's preTranslateMessage first.
#pragma once

// Returns the quit code, or -1 when fetching a message fails.
int runMessageLoop();

// Posts the quit message. The first code posted stays: every later call
// posts it again until runMessageLoop has ended, so a window destroyed
// after a failure was posted (a toolkit window posts 0) cannot turn the exit
// code into 0. UI thread only.
void postQuit(int code);

// True from the first postQuit until runMessageLoop has ended: the run is
// on its way out and nothing new should start.
bool quitPending();
