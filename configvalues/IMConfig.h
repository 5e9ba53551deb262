// The installer's configuration record, read from its CONFIG.JSON resource.
// Plain values only, so that a copy never refers back into the manager.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct IMOptions {
    std::string name;
    std::string desc; // the check box label
    std::string type; // "option" or "task"
    bool checked = true;
};

struct PicPosition {
    int32_t x = 0;
    int32_t y = 0;
};

struct IMConfig {
    std::string installName = "TaviGames";
    std::string welcomeText = "Welcome to TaviGames!";
    std::string installFolder = "vormelplay";
    std::string userLicenseUrl;
    std::string userLicenseDesc;
    bool silentInstall = false;
    bool runAfterInstall = true;
    std::string promoteChannel;
    bool installerInRes = false;
    std::vector<IMOptions> options;
    std::map<std::string, PicPosition> pics;
    int32_t carouselCount = 1;
    int32_t carouselTime = 3000; // milliseconds
    double neededSpace = 100.0;  // megabytes
};
