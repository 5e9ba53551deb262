// Entry of the packer.
#include "packer/Packer.h"
#include "platform/DllSearch.h"

int main(int argc, char** argv)
{
    restrictDllSearch();
    return PackerMain(argc, argv);
}
