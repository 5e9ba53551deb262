// The option page's layout of its check boxes and the setup program's task
// switch, free of Windows.
#pragma once

#include <string>
#include <vector>

struct BoxPlace {
    int x;
    int y;
};

// Option i of count: the first half (rounded up) in the left column at
// left, the rest in the right column 200 further; each column starts at
// top and goes down in steps of 28.
BoxPlace optionBoxPlace(int index, int count, int left, int top);

struct TaskChoice {
    std::string name;
    bool checked;
};

// ' /MERGETASKS="a,!b,runafterinstall"': each task by name, "!" before an
// unchecked one, then the run-after-install entry. Never empty.
std::string mergeTasksSwitch(const std::vector<TaskChoice>& tasks, bool runAfterInstall);
