/*
 * Hands the process's arguments to runVelorin and exits with its result.
 */
#include "app/AppLaunch.h"

int main(int argc, char** argv) {
    return velorin::runVelorin(argc, argv);
}
