// reelwise-cli: the counter of the window, from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    return reelwise::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
