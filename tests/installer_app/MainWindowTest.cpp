// The real main window (Updater) in this process, configured to download:
// the install page reads the download's progress in the unit the values were
// divided by, also when the update server announced a size on the other
// side of 1,000,000,000 bytes than the total the download reports.
#include "support/MessagePump.h"

#include "installer/download/AsyncWinHttp.h"
#include "installer/download/PackageDownload.h"
#include "installer/setup/InstallManager.h"
#include "installer/wizard/InstallPage.h"
#include "installer/wizard/ProgressText.h"
#include "installer/wizard/UpdaterImpl.h"
#include "toolkit/TaviTextField.h"
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

namespace {

TEST(MainWindow, DownloadProgressIsReadInTheUnitItWasDividedBy)
{
    registerWindowClass(GetModuleHandleA(nullptr));
    auto* window = new Updater("Vormel");
    Updater::Impl& flow = window->flow();
    InstallManager::instance().state = STATE_DOWNLOADING;
    flow.reports.window = flow.window();
    ASSERT_NE(flow.reports.window, nullptr);
    struct Case {
        std::int64_t announced, total, done;
    } cases[] = {
        {800000000, 1500000000, 600000000},  // the server has more than announced
        {1500000000, 900000000, 300000000},  // and less
        {3000000000LL, 3000000000LL, 1000},  // both above: thousands of bytes
        {1000, 1000, 500},
    };
    for (const Case& c : cases) {
        flow.packageSize = c.announced;
        onDownloadNotify(&flow.reports, nullptr, DOWNLOAD_PROGRESS, c.done, c.total);
        const std::string want = "游戏包体" + packageSizeText(c.total) + "M，";
        const TaviTextField* detail = flow.installPage->detailLine();
        EXPECT_TRUE(pumpUntil([&] { return detail->text().rfind(want, 0) == 0; }, 3000))
            << c.total << ": '" << detail->text() << "', wanted '" << want << "...'";
    }
    delete window;
}

} // namespace
