#include "shell/ApplicationMain.h"

int main(int argc, char *argv[])
{
    return glimpsehold::runGlimpsehold(argc, argv);
}
