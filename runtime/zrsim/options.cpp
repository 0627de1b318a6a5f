// The runner's command line (see options.hpp), read with getopt_long from one table
// that also prints the help.
#include "options.hpp"
#include <getopt.h>
#include <iomanip>
#include <optional>
#include <vector>

namespace zrsim {

namespace {

// Turns the command line into Options and the configuration's path. One table feeds both the help
// text and getopt_long's short and long option lists, while a switch on the option letter stores
// each value. Numbers pass a strict decimal check first, and the first error ends the reading with
// a message and the usage line.
struct OptionText {
  char letter;
  const char* name;
  const char* argument;  // null: a flag
  const char* meaning;
  const char* fallback;  // the default
};

// The help prints the rows in this order. A new row also needs a case for its letter in
// parseCommandLine, or the option is answered as unknown.
const OptionText kOptions[] = {
    {'c', "cycles", "N", "stop after N cycles of the fastest task class; 0: no bound",
     "the configuration's \"cycles\""},
    {'t', "time", "MS", "stop after MS milliseconds of simulated time; 0: no bound",
     "the configuration's \"time_ms\""},
    {'r', "realtime", nullptr, "pace the cycles to the host's clock", "as fast as possible"},
    {'d', "data", "DIR", "data directory; the file devices are folders below it",
     "the configuration's \"data\", else ./zrsim-data"},
    {'m', "modules", "DIR", "folder of the module files the configuration names",
     "the build tree this zrsim belongs to"},
    {'v', "verbose", nullptr, "more output: progress and devices, then the diagnostic log, then every cycle",
     "progress"},
    {'q', "quiet", nullptr, "errors only", "progress"},
    {'w', "web", "PORT", "serve the alarm page and views on 127.0.0.1:PORT (0: a free port)", "off"},
    {'h', "help", nullptr, "print this help and end", nullptr},
};

void usage(std::ostream& o) {
  o << "usage: zrsim [-c N] [-t MS] [-r] [-d DIR] [-m DIR] [-v|-q] [-w PORT] CONFIG.toml\n";
}

}  // namespace

bool wholeNumber(const std::string& text, uint64_t max, uint64_t& out) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so v * 10 + digit can neither pass max nor wrap, even for
    // UINT64_MAX. For max 65535 and v 6553, digit 5 passes (limit 6553) but digit 6 is refused
    // (limit 6552). The first test keeps max - digit from wrapping when max is below 9.
    if (digit > max || v > (max - digit) / 10u) return false;
    v = v * 10u + digit;
  }
  out = v;
  return true;
}

void printHelp(std::ostream& out) {
  usage(out);
  out << "Runs the application and library modules that CONFIG.toml names on the simulated controller.\n"
         "Without a bound on the command line the configuration's count; without any, 100 cycles\n"
         "(with --realtime: until interrupted).\n\noptions:\n";
  for (const OptionText& o : kOptions) {
    std::string head = std::string("  -") + o.letter + ", --" + o.name;
    if (o.argument != nullptr) head += std::string(" ") + o.argument;
    // setw holds for the next output only, so the head alone is padded: "  -w, --web PORT" has 16
    // characters and gets 6 blanks.
    out << std::left << std::setw(22) << head << o.meaning << "\n";
    if (o.fallback != nullptr) out << std::setw(22) << "" << "(default: " << o.fallback << ")\n";
  }
  out << "\nconfiguration keys (docs/motion.md describes each):\n"
         "  cycles, time_ms, report, data, data_modules, configuration, secret_file,\n"
         "  [devices], [tasks] (cycle_ms, tolerance_us), [[library]] (name, file, targets),\n"
         "  [[drive_network]] (name, bus, cycle_us, nodes, mux_prescale, protocol_version),\n"
         "  [[simulated_drive]] (interface, node, drive, drive_id, os_version, bsl_version),\n"
         "  [[user]] (name, password, roles), [application] (name, file), [variables]\n";
  out << "\nexit codes: 0 done, " << kExitInit << " the application's init failed, " << kExitConfig
      << " configuration, command line, module or variable error\n";
}

int parseCommandLine(int argc, char** argv, Options& options, std::string& config, std::ostream& out,
                     std::ostream& err) {
  std::vector<option> longs;
  std::string letters;
  for (const OptionText& o : kOptions) {
    // With a null flag pointer getopt_long returns the letter for the long name too, so both
    // spellings reach the same case.
    longs.push_back({o.name, o.argument != nullptr ? required_argument : no_argument, nullptr, o.letter});
    letters += o.letter;
    if (o.argument != nullptr) letters += ':';
  }
  // getopt_long finds the end of the list by this all-zero entry.
  longs.push_back({nullptr, 0, nullptr, 0});
  optind = 0;  // getopt's state starts afresh (GNU), so the reader may be called again
  // Silences getopt's own messages, so errors reach the user only through err.
  opterr = 0;
  const std::string options_with_colon = ":" + letters;  // a missing argument answers ':'
  auto bad = [&](const std::string& why) {
    err << "zrsim: " << why << "\n";
    usage(err);
    return kExitConfig;
  };
  // The option's number into `out`; false (with the reason told) when it is none.
  auto number = [&](const char* option, uint64_t max, const char* unit, std::optional<uint64_t>& out) {
    uint64_t v = 0;
    if (!wholeNumber(optarg, max, v)) {
      bad(std::string(option) + " needs a whole number of 0 to " + std::to_string(max) + unit + ", not \"" +
          optarg + "\"");
      return false;
    }
    // Set only after the check, so an option given as 0 stays distinct from one not given.
    out = v;
    return true;
  };
  int c;
  while ((c = getopt_long(argc, argv, options_with_colon.c_str(), longs.data(), nullptr)) != -1) {
    switch (c) {
      case 'c':
        if (!number("--cycles", UINT64_MAX, "", options.cycles)) return kExitConfig;
        break;
      case 't':
        if (!number("--time", kMaxTimeMs, " ms", options.time_ms)) return kExitConfig;
        break;
      case 'r': options.realtime = true; break;
      case 'd': options.data = optarg; break;
      case 'm': options.modules = optarg; break;
      case 'v': ++options.verbosity; break;
      // The order counts: -q -v ends at 1, -v -q at 0.
      case 'q': options.verbosity = 0; break;
      case 'w':
        if (!number("--web", 65535, "", options.web_port)) return kExitConfig;
        break;
      case 'h': printHelp(out); return kExitOk;
      case ':': return bad(std::string("option ") + argv[optind - 1] + " needs a value");
      default: return bad(std::string("unknown option ") + argv[optind - 1]);
    }
  }
  // GNU getopt_long by default moves operands behind the options, so the file may stand before
  // them. Exactly one must remain, and an empty name counts as none. The first test also keeps
  // argv[optind] from being read when no operand is left.
  if (optind + 1 != argc || argv[optind][0] == '\0')
    return bad(optind + 1 < argc ? "one configuration file only" : "no configuration file given");
  // Written only once the whole line has passed; options may already hold values when an error
  // returns.
  config = argv[optind];
  return -1;
}

}  // namespace zrsim
