// Any bytes as one argument, quoted or not, with or without double-byte
// characters: the command line gives back exactly that argument.
#include "installer/process/ArgumentQuoting.h"
#include "platform/LeadByte.h"

#include "ReferenceArgv.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool always = data[0] & 1;
    const bool dbcs = data[0] & 2;
    std::string arg(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (arg.find('\0') != std::string::npos)
        return 0;
    auto lead = dbcs ? isGbkLeadByte : nullptr;
    // A lone lead byte at the end is no character of the code page.
    if (dbcs) {
        for (size_t i = 0; i < arg.size(); ++i)
            if (isGbkLeadByte(static_cast<unsigned char>(arg[i])) && ++i >= arg.size())
                return 0;
    }
    std::string line = "\"p.exe\" " + quoteArgument(arg, always, lead) + " tail";
    auto argv = referenceArgv(line, lead);
    if (argv.size() != 3 || argv[1] != arg || argv[2] != "tail")
        abort();
    return 0;
}
