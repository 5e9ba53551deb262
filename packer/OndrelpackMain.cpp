// Entry of the packer.
#include "packer/Packer.h"
#include "platform/DllSearch.h"

int main()
{
    restrictDllSearch();
    return PackerMain();
}
