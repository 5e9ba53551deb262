#include "installer/process/TestSeams.h"

bool testSeamGiven(const char*)
{
    return false;
}
