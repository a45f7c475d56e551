#include "generator/GeneratorMain.h"
#include "generator/VigilGenerator.h"

int main(int argc, char* argv[]) {
    return generatorMain<VigilGenerator>(argc, argv);
}
