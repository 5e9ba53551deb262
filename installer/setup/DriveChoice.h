// The choice of the install drive, free of Windows: the Program Files folder
// moves to the fixed drive with the most free space above the need.
#pragma once

#include <cstdint>

// What the choice asks about the machine's drives.
class DriveProbe {
public:
    virtual ~DriveProbe() = default;
    virtual uint32_t logicalDrives() const = 0; // bit 0 = A:
    virtual bool isFixed(char letter) const = 0;
    virtual bool exists(char letter) const = 0; // "X:" exists
    virtual double freeGB(char letter) const = 0;
};

// Twice the configured need (megabytes), in gigabytes.
double neededGigabytes(double neededSpaceMB);

// Free bytes as gigabytes (2^30), rounded half up to hundredths.
double roundedGigabytes(uint64_t bytes);

// The drive letter for the install path. Candidates run from the Program
// Files drive up to Z: while a higher drive exists; a drive qualifies with
// strictly more than needed, the most free space wins and the lower letter
// wins a tie. Without a qualifying drive the Program Files drive stays.
char chooseInstallDrive(char programFilesDrive, double neededGB, const DriveProbe& probe);
