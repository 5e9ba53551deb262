#include "installer/setup/VolumeAccessLists.h"

#include "installer/process/CommandLineOptions.h"
#include "installer/process/TestSeams.h"
#include "installer/process/InternalArguments.h"

bool keepsAccessLists(HANDLE file)
{
    if (testSeamGiven(kPretendNoAccessListsArg))
        return false;
    DWORD flags = 0;
    if (!GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return false;
    return (flags & FILE_PERSISTENT_ACLS) != 0;
}
