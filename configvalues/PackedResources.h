// The resources the packer writes into a copy of the installer and the
// installer reads from its own executable: one spelling for both sides.
// The resource scripts (installer/res/*.rc, scripting/scripts/scripts.rc)
// spell the same numbers, as windres does not read this header.
#pragma once

#include <cstddef>
#include <string>

// The installer's data: configuration, pictures and the setup program.
constexpr unsigned RT_INSTALLDATA = 1056;
// The installer's Lua scripts.
constexpr unsigned RT_LUASCRIPT = 1057;

// Names of RT_INSTALLDATA resources. Names compare without regard to case;
// the packer stores them upper-cased.
constexpr char kConfigResource[] = "CONFIG.JSON";
constexpr char kSetupResource[] = "SETUP.EXE";

// The carousel pictures: "CAROUSELPIC" followed by the index in decimal.
inline std::string carouselResourceName(size_t index)
{
    return "CAROUSELPIC" + std::to_string(index);
}
