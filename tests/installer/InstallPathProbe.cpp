// install_path_probe: builds the install manager from this program's own
// CONFIG.JSON and prints the two install paths (UTF-8), one a line, as the
// drive tests compare them.
#include "installer/setup/InstallManager.h"
#include "platform/TextConversion.h"

#include <windows.h>

#include <cstdio>

int main()
{
    // As the installer's entry does before anything builds the manager.
    SetThreadLocale(MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT));
    InstallManager& m = InstallManager::instance();
    printf("default=%s\ninstall=%s\n", wideToUtf8(m.getDefaultInstallPath().c_str()).c_str(),
           wideToUtf8(m.getInstallPath().c_str()).c_str());
    return 0;
}
