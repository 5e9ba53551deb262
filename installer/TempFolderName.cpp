#include "installer/TempFolderName.h"

std::string tempFolderStamp(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                            unsigned second, unsigned millisecond)
{
    std::string s;
    for (unsigned n : {year, month, day, hour, minute, second, millisecond})
        s += std::to_string(n);
    return s;
}
