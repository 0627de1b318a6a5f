// Fuzzes the remanent account file: the input is the file's content, loaded on a
// temporary device; each of the last up to 8 input bytes then drives one step (create a
// record of a name and length, free it, write it, run the background savers), and the
// file is loaded once more. No input may hang, read outside the file image or leak.
// The platform and the device (a folder in memory where the host has one) stay from one
// input to the next (see fuzz_fixture.hpp); each input writes the file anew, makes its
// own stores and delivers what they posted before it ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "fuzz_fixture.hpp"
#include "kest/user/RemData.hpp"
#include "zr/sim/com.h"
#include "zr/sim/file.h"

namespace {
std::string g_dir;

void boot() {
  if (g_dir.empty()) g_dir = zrfuzz::scratchFolder("fuzz_warden");
  zr_file_device_set("KsUserRemData", g_dir.c_str());
}
zrfuzz::Fixture g_fixture(boot);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_fixture.begin();
  zrfuzz::writeFile(g_dir + "/UsrMgmt.bin", data, size);
  const size_t steps = size < 8 ? size : 8;
  {
    kest::User::RemDataMgr rem;
    rem.initialize("UsrMgmt.bin", "KsUserRemData");
    unsigned char* last = nullptr;
    for (size_t i = size - steps; i < size; ++i) {
      const uint8_t b = data[i];
      const char name[2] = {static_cast<char>('a' + (b & 7)), '\0'};
      switch (b >> 6) {
        case 0: last = rem.createBuffer(name, 2, static_cast<uint16_t>((b & 0x38) * 4)); break;
        case 1: rem.deleteBuffer(last); break;
        case 2: rem.persistBuffer(last); break;
        default: zr_com_pump_all(8); break;
      }
    }
    zr_com_pump_all(8);
  }
  {
    kest::User::RemDataMgr again;
    again.initialize("UsrMgmt.bin", "KsUserRemData");
  }
  g_fixture.end(nullptr);
  return 0;
}
