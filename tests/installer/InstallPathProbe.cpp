// install_path_probe: builds the install manager from this program's own
// CONFIG.JSON and prints the two install paths, one a line, as the drive
// tests compare them.
#include "installer/setup/InstallManager.h"

#include <cstdio>

int main()
{
    InstallManager& m = InstallManager::instance();
    printf("default=%s\ninstall=%s\n", m.getDefaultInstallPath().c_str(), m.getInstallPath().c_str());
    return 0;
}
