#include "installer/process/OptionMap.h"

OptionMap buildOptionMap(int argc, const char* const* argv)
{
    OptionMap map;
    for (int i = 1; i < argc; ++i) {
        std::string key = argv[i] ? argv[i] : "";
        std::string value;
        if (!key.empty() && key[0] == '-' && i + 1 < argc) {
            ++i;
            value = argv[i] ? argv[i] : "";
        }
        map[key] = value;
    }
    return map;
}
