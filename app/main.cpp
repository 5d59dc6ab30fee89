/*
 * Passes the command line to tarnixMain and returns its exit code.
 */
#include "workbench/tarnix.h"

int main(int argc, char **argv)
{
    return tarnixMain(argc, argv);
}
