// The fixture of the command block tests: the loaded module with a core of three
// alarms (A, B, C) in "Line1", the list handler service over the core's pending list
// registered there as a core block registers it, and a block called cycle by cycle.
#pragma once
#include "lists/ListHandlerService.hpp"
#include "vigil_module_fixture.hpp"
#include "zr/sim/fault.h"

namespace vigilblocks {

using kest::KsAlarm::StdListHandlerService;

class Blocks : public vigilmodule::VigilModule {
 protected:
  void SetUp() override {
    // The list handler comes and goes while the core stays: the test core adapter, which
    // registers no list handler of its own.
    testCore_ = true;
    VigilModule::SetUp();
    startCore("[0]/Name : STRING = A\n[1]/Name : STRING = B\n[2]/Name : STRING = C\n");
  }
  void TearDown() override {
    unbindList();
    handler_ = Tavik::Pointer<kest::IService>();
    VigilModule::TearDown();
  }
  // The core's list handler service in "Line1", registered and taken out again as the
  // core block is enabled and disabled; one object for the whole test.
  void bindList() {
    if (bound_) return;
    if (!handler_)
      handler_ = Tavik::Pointer<kest::IService>(new StdListHandlerService(StdListHandlerService::NAME, list_));
    ASSERT_GE(line1_->registerService(handler_, nullptr), 0);
    bound_ = true;
    zr_com_pump_all(10);
  }
  void unbindList() {
    if (!bound_) return;
    line1_->unregisterService(handler_);
    bound_ = false;
    zr_com_pump_all(10);
  }
  void raise(const char* name) {
    ASSERT_NE(c_.set(&link_, name), 0u);
    zr_com_pump_events();
  }
  Tavik::Pointer<kest::IService> handler_;
  bool bound_ = false;
};

}  // namespace vigilblocks
