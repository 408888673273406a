/*
 * Entry point; VeldraMain gets the arguments and returns the exit code.
 */
#include "sirelmain/Startup.h"

int main(int argc, char** argv) { return VeldraMain(argc, argv); }
