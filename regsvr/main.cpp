/*
 * Passes the arguments after the program name to Run and exits with its answer.
 */
#include <iostream>
#include <string>
#include <vector>

#include "regsvr/regsvr.h"

int main(int argc, char** argv) {
    return warblex::regsvr::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                std::cerr);
}
