// Receives the action command of a clicked button.
#pragma once

class TaviActionListener {
public:
    virtual ~TaviActionListener() = default;
    // The command is the one given to the button, possibly empty.
    virtual void actionPerformed(const char* command) = 0;
};
