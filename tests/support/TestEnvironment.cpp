#include "support/TestEnvironment.h"

#include <cstdlib>
#include <stdexcept>

std::string requiredEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        throw std::runtime_error(std::string(name) + " is not set: run this test through CTest (tools/test.sh)");
    return value;
}
