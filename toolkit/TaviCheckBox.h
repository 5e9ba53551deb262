// A check box: a button that draws a check picture ("res/check1.png"
// unchecked, "res/check2.png" checked, three frames each: normal, hover,
// pressed) with a label right of it, and toggles on each click before it
// tells its listener. It sizes itself from its label when it is laid out in
// a tree with a provider: the label's width plus 16, always 13 high.
#pragma once

#include "toolkit/TaviButton.h"

#include <memory>
#include <string>

class TaviCheckBox : public TaviButton {
public:
    // name is the option it stands for (not the widget name, which is
    // "TaviCheckBox"); label is shown right of the box.
    TaviCheckBox(int x, int y, const char* name, const char* label);
    ~TaviCheckBox() override;

    void onParentChanged() override;
    void refresh() override;
    void onProviderChanged(TaviGUIServiceProvider* provider) override;
    // Toggles, then clicks as a button does: the listener sees the new state.
    void click() override;

    virtual bool isChecked();
    // Redraws the box without a repaint: it shows with the next repaint of the area.
    virtual void setChecked(bool checked);

    // The option name given at construction.
    std::string name() const;
    int labelWidth() const;
    int labelHeight() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
