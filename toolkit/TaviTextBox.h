// The toolkit's editable text: a white box with a one-pixel border and a
// native single-line edit control over its inner area. The edit is a child
// of the host window, so typing, caret, selection, clipboard and change
// notifications are the platform's; its WM_COMMAND notifications reach the
// root widget through the host window. The control exists once the box is in
// a tree shown by a host window, and lives as long as the box.
#pragma once

#include "toolkit/TaviWidget.h"

#include <windows.h>

#include <memory>
#include <string>

class TaviTextBox : public TaviWidget {
public:
    // Appends itself to parent at (131, 189, 312, 26); text (may be null) is
    // what the edit control starts with.
    TaviTextBox(TaviWidget* parent, const wchar_t* text);
    ~TaviTextBox() override;

    // Also moves the edit control. Moving an ancestor does not.
    void setGeometry(int x, int y, int w, int h) override;
    // The edit control follows this box's own flag only, not its ancestors'.
    void setVisible(bool visible) override;
    void onParentChanged() override;
    // A press focuses the edit; over the box the cursor is the I-beam.
    bool onMouse(MouseEventType type, int x, int y, unsigned keys) override;
    void onProviderChanged(TaviGUIServiceProvider* provider) override;

    // The edit's text, wide as the control holds it: a folder typed or shown
    // there may hold characters that the system's code page lacks. Without
    // an edit control setText does nothing and text is "".
    virtual void setText(const wchar_t* text);
    virtual std::wstring text();

    // The native control, null until the box is in a hosted tree.
    HWND editWindow() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
