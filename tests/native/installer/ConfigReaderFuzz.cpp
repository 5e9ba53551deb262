// Any document: no crash, no leak, no undefined behaviour.
#include "configvalues/ConfigReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IMConfig config;
    readConfig(reinterpret_cast<const char*>(data), size, config);
    return 0;
}
