// Reads a CONFIG.JSON document into an IMConfig. Free of Windows so that it
// is tested and fuzzed natively; the texts of the errors live beside the
// message box (ConfigErrorText.h).
#pragma once

#include "configvalues/IMConfig.h"

#include <cstddef>

// What failed first; each names the part of the configuration that the
// user is told about.
enum class ConfigError {
    None,
    TempFolder,      // no temporary folder could be made
    Resource,        // the CONFIG.JSON resource is missing or unloadable
    Conversion,      // a value of a kind that its field cannot take
    InstallFolder,   // "installFolder" holds what code page 936 cannot
    NeededSpace,
    Options,
    OptionName,
    OptionDesc,
    OptionChecked,
    OptionType,
    CarouselPics,
    UserLicenseUrl,
    UserLicenseDesc,
    ProgramFiles,    // the Program Files folder is unknown
};

// Fills config from the document in [data, data + size), GBK text: a trail
// byte 0x5C is part of its character, never an escape. Members read
// before a failure keep their values; the rest keep their defaults. An empty
// document is no failure. A syntax error is not reported as such: it shows
// as the first required key that is missing.
ConfigError readConfig(const char* data, std::size_t size, IMConfig& config);
