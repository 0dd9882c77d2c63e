/*
 * Passes the process arguments to runProgram and returns its exit code.
 */
#include "app/startup.h"

int main(int argc, char **argv)
{
    return fv::app::runProgram(argc, argv);
}
