// The custom-install page: the install folder, typed into a native edit box
// or picked with the folder browser and checked on every change, the space
// the game needs and the space free on the chosen drive, and one check box
// per configured option. Every valid change of the folder goes straight into
// the InstallManager. "下一步" and "上一步" report to the main window.
// UI thread only.
#pragma once

#include "toolkit/Panel.h"

#include <windows.h>

#include <memory>
#include <vector>

class TaviActionListener;
class TaviButton;
class TaviCheckBox;
class TaviTextBox;
class TaviTextField;

class OptionPage : public Panel {
public:
    // At (0, 0); listener (not owned) gets "btnNext" and "btnPrevious".
    OptionPage(TaviActionListener* listener, int width, int height);
    ~OptionPage() override;

    // Also shows or hides the path box's native edit window, which hiding
    // the page alone would leave on the screen.
    void setVisible(bool visible) override;

    // The main window hands every WM_COMMAND here (notification code,
    // control); the page reacts to changes of its path box only.
    void onPathEdit(WORD code, HWND control);
    // "-name true " or "-name false " for each option of type "option".
    void addOptionParams();
    // ' /MERGETASKS="..."' from the options of type "task" and runAfterInstall.
    void addMergeTasks();
    // Every check box back to its configured state.
    void resetCheckBoxes();

    TaviButton* nextButton() const;
    TaviButton* previousButton() const;
    TaviButton* browseButton() const;
    TaviTextBox* pathBox() const;
    TaviTextField* warningLabel() const;
    TaviTextField* freeSpaceLabel() const;
    TaviTextField* neededSpaceLabel() const;
    const std::vector<TaviCheckBox*>& checkBoxes() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};
