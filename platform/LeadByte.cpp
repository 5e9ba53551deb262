#include "platform/LeadByte.h"

#include <windows.h>

bool isSystemLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != FALSE;
}
