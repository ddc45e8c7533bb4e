/*
 * Runs the level tool on the arguments after the program name.
 */
#include "Cli.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return quib::leveltool::RunTool(args, std::cout, std::cerr);
}
