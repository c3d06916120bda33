// reelwise-cli: the counter of the window, from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "files/Console.h"

int main(int argc, char** argv)
{
    reelwise::StandardOutputAsBytes();  // the CSV's own CR LF, not CR CR LF
    std::ios::sync_with_stdio(false);
    return reelwise::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
