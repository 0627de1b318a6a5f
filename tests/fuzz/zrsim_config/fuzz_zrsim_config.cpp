// Fuzzes the runner's inputs. The first byte selects: 0 the rest is a TOML configuration
// (a configuration that is taken keeps every bound in its range and every device folder
// relative and without ".."); 1 the rest is a command line, its words separated by NUL
// bytes (taken numbers keep their ranges); 2 the number reader against a plain
// reference, the next byte choosing the largest value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include "config.hpp"
#include "options.hpp"

namespace {

// Digits only, the value within max: the reference compares decimal texts.
bool referenceNumber(const std::string& s, uint64_t max, uint64_t& out) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  const size_t first = s.find_first_not_of('0');
  const std::string digits = first == std::string::npos ? "0" : s.substr(first);
  const std::string limit = std::to_string(max);
  if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) return false;
  out = std::strtoull(digits.c_str(), nullptr, 10);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: {
      zrsim::Config c;
      std::string error;
      if (!zrsim::parseConfig(text, "fuzz.toml", c, error)) {
        if (error.rfind("fuzz.toml", 0) != 0) std::abort();  // every error names the file
        return 0;
      }
      if (c.time_ms && *c.time_ms > zrsim::kMaxTimeMs) std::abort();
      for (const auto& d : c.devices)
        if (d.second.empty() || d.second[0] == '/' || d.second.find("..") != std::string::npos) std::abort();
      for (const auto& t : c.tasks)
        if (t.first < 1 || t.first > 8 || t.second < 1 || t.second > 60000) std::abort();
      return 0;
    }
    case 1: {
      std::vector<std::string> words{"zrsim"};
      std::string w;
      for (char ch : text) {
        if (ch == '\0') {
          words.push_back(w);
          w.clear();
        } else {
          w += ch;
        }
      }
      words.push_back(w);
      if (words.size() > 16) return 0;
      std::vector<char*> argv;
      for (std::string& s : words) argv.push_back(&s[0]);
      argv.push_back(nullptr);
      zrsim::Options o;
      std::string file;
      std::ostringstream out, err;
      const int exit = zrsim::parseCommandLine(static_cast<int>(words.size()), argv.data(), o, file, out, err);
      if (exit == -1 && (file.empty() || (o.time_ms && *o.time_ms > zrsim::kMaxTimeMs))) std::abort();
      if (exit != -1 && exit != zrsim::kExitOk && exit != zrsim::kExitConfig) std::abort();
      return 0;
    }
    default: {
      if (text.empty()) return 0;
      static const uint64_t maxima[] = {0, 9, 255, 65535, UINT32_MAX, zrsim::kMaxTimeMs, UINT64_MAX};
      const uint64_t max = maxima[static_cast<uint8_t>(text[0]) % 7];
      const std::string number = text.substr(1);
      uint64_t got = 0, want = 0;
      const bool a = zrsim::wholeNumber(number, max, got), b = referenceNumber(number, max, want);
      if (a != b || (a && got != want)) std::abort();
      return 0;
    }
  }
}
