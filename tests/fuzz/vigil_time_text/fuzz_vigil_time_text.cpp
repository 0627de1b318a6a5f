// Fuzzes the alarm time text: byte 0 gives the buffer size (0 to 200), bytes 1-8 the time
// point in milliseconds, the rest the pattern. The buffer is a heap block of exactly its
// size, so a write past it is caught; a buffer of one byte or more must come back
// terminated within its size, with the returned length before the NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include "time/TimeText.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  const size_t bufferSize = data[0] % 201;
  int64_t ms = 0;
  std::memcpy(&ms, data + 1, sizeof(ms));
  const std::string pattern(reinterpret_cast<const char*>(data + 9), size - 9);  // cut at a NUL by the printer
  char* buffer = static_cast<char*>(std::malloc(bufferSize == 0 ? 1 : bufferSize));
  const unsigned written = kest::KsAlarm::printTime(
      llvm::MutableArrayRef<char>(buffer, bufferSize), kest::KsAlarm::AlarmTimePoint(kest::KsAlarm::Milliseconds(ms)),
      pattern.c_str());
  if (bufferSize == 0) {
    if (written != 0) std::abort();
  } else {
    const void* nul = std::memchr(buffer, '\0', bufferSize);
    if (nul == nullptr) std::abort();
    if (written >= bufferSize || buffer[written] != '\0') std::abort();
  }
  std::free(buffer);
  return 0;
}
