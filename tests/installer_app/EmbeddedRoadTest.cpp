// The real main window (Updater) in this process with fake_setup embedded:
// while the extracted setup program runs and reports its progress, the
// install page speaks of the install with its percentage, not of a download,
// from its first frame on, and reads the setup's values at their full width.
#include "support/MessagePump.h"

#include "installer/setup/InstallManager.h"
#include "installer/wizard/InstallPage.h"
#include "installer/wizard/UpdaterImpl.h"
#include "platform/TextConversion.h"
#include "toolkit/TaviTextField.h"
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

TEST(EmbeddedRoad, InstallPageShowsTheSetupsProgressAsTheInstall)
{
    char temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string folder = std::string(temp) + "ondrel_embedded_" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string record = folder + "\\setup.rec";

    registerWindowClass(GetModuleHandleA(nullptr));
    InstallManager& manager = InstallManager::instance();
    ASSERT_FALSE(manager.configFailed());
    auto* window = new Updater("Vormel");
    Updater::Impl& flow = window->flow();
    const InstallPage* page = flow.installPage;
    EXPECT_EQ(page->statusLine()->text(), "正在为您安装游戏 ");

    // The setup reports 50 and 100 of 100, each times 2^32 (cut to 32 bits
    // they would be 0 of 0), and ends with the code of a
    // process still running, so that the installer goes on waiting: no
    // completion, no registry value, nothing left running.
    manager.setCommandLinePath(systemToWide(folder.c_str()));
    manager.setExtraSetupParams("-fake_no_data 1 -fake_record \"" + record +
                               "\" -fake_exit 259 -fake_progress_scale 4294967296 ");
    flow.actionPerformed("btnOneKeyInstall");

    const std::string want = "正在为您安装游戏  100% ";
    EXPECT_TRUE(pumpUntil([&] { return page->statusLine()->text() == want; }, 30000))
        << "status '" << page->statusLine()->text() << "', wanted '" << want << "'";
    EXPECT_EQ(manager.state, STATE_INSTALLING);
    EXPECT_EQ(page->statusShadow()->text(), page->statusLine()->text());
    EXPECT_EQ(page->detailLine()->text(), "");
    EXPECT_NE(GetFileAttributesA(record.c_str()), INVALID_FILE_ATTRIBUTES) << "the setup did not run";

    delete window;
    DeleteFileA(record.c_str());
    RemoveDirectoryA(folder.c_str());
}

} // namespace
