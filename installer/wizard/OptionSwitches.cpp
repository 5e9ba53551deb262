#include "installer/wizard/OptionSwitches.h"

BoxPlace optionBoxPlace(int index, int count, int left, int top)
{
    const int leftCount = count / 2 + count % 2;
    if (index < leftCount)
        return {left, top + 28 * index};
    return {left + 200, top + 28 * (index - leftCount)};
}

std::string mergeTasksSwitch(const std::vector<TaskChoice>& tasks, bool runAfterInstall)
{
    std::string value = " /MERGETASKS=\"";
    for (const TaskChoice& task : tasks) {
        if (!task.checked)
            value += '!';
        value += task.name;
        value += ',';
    }
    value += runAfterInstall ? "runafterinstall" : "!runafterinstall";
    value += '"';
    return value;
}
