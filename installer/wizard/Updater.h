// The installer's main window: the skinned frame with the wizard pages, and
// the owner of the install flow (embedded setup, or update query, package
// download and check), until the setup program has run.
#pragma once

#include "toolkit/StandardWidget.h"

#include <memory>

class Updater : public StandardWidget {
public:
    // The frame titled installName + "安装", its pages and its window; a
    // silent installer's window stays hidden and waits for the embedded
    // setup at once.
    explicit Updater(const char* installName);
    // Stops the download's reports first, then the flow's record goes.
    ~Updater() override;

    // Progress of the setup and the download, their end, the Enter key, the
    // option page's edit notifications. Never marks a message handled.
    LRESULT onWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;
    // Shows the window only while it is marked visible (never when silent).
    void show() override;
    // The exit question. While it is open the setup program is not started:
    // a start that came due waits for the answer and is dropped when the
    // window closes.
    void requestClose() override;

    // The flow's record (installer/wizard/UpdaterImpl.h).
    class Impl;
    Impl& flow() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};
