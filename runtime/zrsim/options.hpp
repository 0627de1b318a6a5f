// The runner's command line: the options, their meaning and default (printed by
// --help), and the checks of their numbers. Numbers are plain decimal digits: a blank,
// a sign or a value beyond the option's range is refused with the option named.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include "runner.hpp"

namespace zrsim {

// `text` as a whole number from 0 to `max`: decimal digits only.
bool wholeNumber(const std::string& text, uint64_t max, uint64_t& out);

// Reads the command line into `options` and `config` (the configuration file). Returns
// -1 to go on with the run, else the exit code (0 after --help, kExitConfig for a bad
// command line, with the reason and the usage on `err`).
int parseCommandLine(int argc, char** argv, Options& options, std::string& config, std::ostream& out,
                     std::ostream& err);

// The usage line and every option with its meaning and default.
void printHelp(std::ostream& out);

}  // namespace zrsim
