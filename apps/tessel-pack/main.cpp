// tessel-pack: the content packer's program (Packer.h).
#include "Packer.h"

int main(int argc, char** argv) {
    return TesselPack::Main(argc, argv);
}
