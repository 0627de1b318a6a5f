// The fixture of the configuration block tests: the loaded module and a registry
// "Line1" whose configuration the block works on (no core needed), the configuration
// as its fixture text, and a command run cycle by cycle until it ends.
#pragma once
#include <string>
#include "vigil_module_fixture.hpp"
#include "zr/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/pv.h"

namespace vigilblocks {

template <class Block>
class ConfigBlock : public vigilmodule::VigilModule {
 protected:
  // The block's Configuration must be a declared variable of the application.
  template <class T>
  static void declare(T& configuration, const char* typeName) {
    ASSERT_EQ(zr_pv_declare("BlockConfig", &configuration, zr_pv_struct(typeName, sizeof(T))), 0);
  }
  void startWith(const char* entry, const std::string& section, const std::string& lines) {
    fb_ = sym<void (*)(Block*)>(entry);
    ASSERT_NE(fb_, nullptr);
    if (!lines.empty()) {
      ASSERT_EQ(zr_config_load_text(("[Line1/" + section + "]\n" + escaped(lines)).c_str()), 0);
    }
    line1_ = vigilmodule::makeRegistry("Line1");
    link_ = zrtest::linkTo(line1_.get());
    b.KsLink = &link_;
    b.Enable = 1;
    for (int i = 0; i < 6 && !b.Active; ++i) cycle();
    ASSERT_TRUE(b.Active);
  }
  void TearDown() override {
    b.Enable = 0;
    b.Load = b.Save = 0;
    for (int i = 0; i < 10 && b.Internal[1] != 0; ++i) cycle();
    zr_fault_clear_all();
    VigilModule::TearDown();
  }
  void cycle() {
    fb_(&b);
    zr_com_pump_all(10);
  }
  // Raises the command input, runs until the command ends, and returns StatusID
  // (the command input stays TRUE).
  int32_t command(BOOL Block::*input) {
    b.*input = 1;
    for (int i = 0; i < 10; ++i) {
      cycle();
      if (!b.CommandBusy && (b.CommandDone || b.Error)) break;
    }
    return b.StatusID;
  }
  // Lets the command input fall again.
  void release(BOOL Block::*input) {
    b.*input = 0;
    cycle();
  }
  static std::string dump() {
    std::string s(zr_config_dump_text(nullptr, 0) + 1, '\0');
    s.resize(zr_config_dump_text(&s[0], static_cast<uint32_t>(s.size())));
    return s;
  }
  // A line of the dump; a '[' first on a line stands escaped there.
  static bool has(const std::string& text, const std::string& line) {
    const std::string dumped = !line.empty() && line[0] == '[' ? "\\x5B" + line.substr(1) : line;
    return text.find(dumped) != std::string::npos;
  }

  void (*fb_)(Block*) = nullptr;
  Block b{};
};

}  // namespace vigilblocks
