#include "installer/setup/DriveChoice.h"

#include <cmath>

double neededGigabytes(double neededSpaceMB)
{
    return neededSpaceMB * 2.0 * 0.0009765625;
}

double roundedGigabytes(uint64_t bytes)
{
    double gb = static_cast<double>(bytes) / 1073741824.0;
    return std::trunc((gb + 0.005) * 100.0) / 100.0;
}

char chooseInstallDrive(char programFilesDrive, double neededGB, const DriveProbe& probe)
{
    char first = programFilesDrive;
    if (first >= 'a' && first <= 'z')
        first = static_cast<char>(first - 'a' + 'A');
    // A folder that does not start with a drive letter (a UNC path) has no
    // drive to move from.
    if (first < 'A' || first > 'Z')
        return programFilesDrive;

    uint32_t mask = probe.logicalDrives() >> (first - 'A');
    char best = first;
    double bestFree = 0.0;
    bool found = false;
    for (char letter = first; letter <= 'Z' && mask != 0; ++letter, mask >>= 1) {
        if (!probe.isFixed(letter) || !probe.exists(letter))
            continue;
        double free = probe.freeGB(letter);
        if (free > neededGB) {
            found = true;
            if (free > bestFree) {
                bestFree = free;
                best = letter;
            }
        }
    }
    return found ? best : programFilesDrive;
}
