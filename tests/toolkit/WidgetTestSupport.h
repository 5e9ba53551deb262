// Shared by the widget tests and demos: appending a child as a caller
// does, and a listener that records the commands it hears.
#pragma once

#include "toolkit/TaviActionListener.h"
#include "toolkit/TaviWidget.h"
#include "toolkit/TaviWidgetImpl.h"

#include <functional>
#include <string>
#include <vector>

// Appends child as the last child of parent and hands it back.
template <class W>
W* appendChild(TaviWidget* parent, W* child)
{
    parent->impl().addChild(child, static_cast<int>(parent->children().size()));
    return child;
}

struct Recorder : TaviActionListener {
    void actionPerformed(const char* command) override
    {
        commands.push_back(command);
        if (onAction)
            onAction();
    }
    std::vector<std::string> commands;
    std::function<void()> onAction;
};
