// The fixture of the command block tests: the loaded module with a core of three
// alarms (A, B, C) in "Line1", the list handler service over the core's pending list
// registered there as a core block registers it, and a block called cycle by cycle;
// the faceplate connection the framework made for a block, and the threaded runs of a
// command block beside a task thread that sets and resets the alarms.
#pragma once
#include <atomic>
#include <string>
#include <thread>
#include "kest/platform/IDataWriter.hpp"
#include "faceplate_text.hpp"
#include "lists/ListHandlerService.hpp"
#include "query_reader.hpp"
#include "registry_link.hpp"
#include "vigil_module_fixture.hpp"
#include "zr/sim/com.h"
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
  using FaceplateHandler = void (*)(kest::IDataReader*, kest::IDataWriter&, kest::IDataReader&, uint32_t);
  // The faceplate handler that the framework connected for the instance, with the name
  // it connected it under; null when there is none.
  static FaceplateHandler connectedFaceplate(const void* instance, std::string& name) {
    zr_faceplate_call call{};
    for (uint32_t i = 0; i < zr_faceplate_count(); ++i)
      if (zr_faceplate_get(i, &call) && call.kind == ZR_FACEPLATE_CONNECT && call.argument == zrtest::wordOf(instance)) {
        name = call.a;
        return reinterpret_cast<FaceplateHandler>(static_cast<uintptr_t>(call.handler));
      }
    return nullptr;
  }
  // The handler's answer to the query ("FBinit", "FBcyclic") for the instance word.
  static std::string faceplateAnswer(FaceplateHandler handler, const char* query, uint32_t instance) {
    zrtest::TextWriter w;
    zrtest::QueryReader q(query);
    handler(nullptr, w, q, instance);
    return w.text;
  }

  // Threaded (the caller switched it on): 400 calls of the block while a task thread sets
  // A, B and C and resets them in turn, and on until a command has started (a loaded host
  // can hold the background back for all 400); `inputs(i)` sets the command inputs before
  // call i. Answers how many commands started.
  template <class Block, class Inputs>
  int callBesideATask(void (*fb)(Block*), Block& b, Inputs inputs) {
    std::atomic<bool> stop{false};
    std::thread task([this, &stop] {
      const char* names[] = {"A", "B", "C"};
      for (int i = 0; !stop.load() && i < 3000; ++i) {
        c_.set(&link_, names[i % 3]);
        if (i % 2 == 0) c_.reset(&link_, names[(i + 1) % 3]);
      }
    });
    int started = 0;
    for (int i = 0; i < 400 || (started == 0 && i < 400000); ++i) {
      inputs(i);
      const bool wasBusy = b.CommandBusy != 0;
      fb(&b);
      if (!wasBusy && b.CommandBusy) ++started;
      std::this_thread::yield();
    }
    stop = true;
    task.join();
    return started;
  }
  // Threaded: the block's calls with `inputs` down until every command has ended, then,
  // once the background is idle, with `last` raised until that command is done (none:
  // no last command).
  template <class Block>
  void endCommandsThenRunOne(void (*fb)(Block*), Block& b, std::initializer_list<BOOL Block::*> inputs,
                             BOOL Block::*last = nullptr) {
    for (BOOL Block::*input : inputs) b.*input = 0;
    for (int round = 0; round < 50 && (b.CommandBusy || b.CommandDone); ++round) {
      ASSERT_TRUE(zr_com_wait_idle(60000));
      fb(&b);
    }
    EXPECT_FALSE(b.CommandBusy);
    // The task's last changes may still be on their way: let them arrive first.
    ASSERT_TRUE(zr_com_wait_idle(60000));
    if (last == nullptr) return;
    b.*last = 1;
    for (int round = 0; round < 50 && !b.CommandDone; ++round) {
      fb(&b);
      ASSERT_TRUE(zr_com_wait_idle(60000));
    }
    ASSERT_TRUE(zr_com_wait_idle(60000));
    fb(&b);
  }

  Tavik::Pointer<kest::IService> handler_;
  bool bound_ = false;
};

}  // namespace vigilblocks
