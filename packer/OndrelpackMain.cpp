// Entry of the packer.
#include "packer/Packer.h"

int main(int argc, char** argv)
{
    return PackerMain(argc, argv);
}
