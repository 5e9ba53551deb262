// A widget that is the root of its own top-level window. Popups have no
// parent to own them: the PopUpRegistry does, and a popup is never deleted
// inside its own messages or handlers, only released.
#pragma once

#include "toolkit/TaviWidget.h"

class TaviPopUp : public TaviWidget {
public:
    // Not registered here: the creator registers it.
    explicit TaviPopUp(const char* name);
    // Never releases: the registry deletes its popups itself.
    ~TaviPopUp() override;

    // The host window is gone: hand the popup to the registry.
    void onDestroy() override;

    // Hides the popup and leaves it to the registry, which deletes it later.
    // (This hides the widget base's reference-count release on popups.)
    virtual void release();
    virtual void show();
};
