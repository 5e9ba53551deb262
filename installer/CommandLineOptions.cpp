/*
 * A function-local static runs buildOptionMap once, at the first call.
 */
#include "installer/CommandLineOptions.h"

#include <cstdlib>

const OptionMap& commandLineOptions()
{
    static const OptionMap options = buildOptionMap(__argc, __argv);
    return options;
}
