// Any bytes as a version resource: parsing stays inside the input, and what
// parses writes back to a block that parses again to the same bytes.
#include "packer/VersionInfo.h"
#include "packer/VersionInfoBuffer.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CVersionInfo info;
    if (!info.FromBytes(data, size))
        return 0;
    info.SetFileVersion(0x10000, 52);
    CVersionInfoBuffer first;
    if (!info.Write(first))
        return 0;
    CVersionInfo again;
    if (!again.FromBytes(first.data(), first.length()))
        std::abort();
    CVersionInfoBuffer second;
    if (!again.Write(second) || second.length() != first.length() ||
        std::memcmp(first.data(), second.data(), first.length()) != 0)
        std::abort();
    return 0;
}
