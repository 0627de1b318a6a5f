// An application thread that hands parameter lists to an axis one after the other, as
// the motion library's caller does: `lists` lists of `entries` writes of ParID 50 in
// format 2, whose values count from 0 over all of them, each list handed over (action
// 567, 512) once the one before has ended. The test cycles the manager until `through()`.
// The list record's status bytes and the element's pending bits are written by the
// manager's cyclic task under its section of global data: this thread reads them under
// that section, as an application task does, and writes the record for the next list
// only after it has seen the last one end there.
#pragma once
#include <atomic>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>
#include "cmd/nc_par_list.h"
#include "nc_par_fixture.hpp"
#include "nc_step_fixture.hpp"

class ListSender {
 public:
  ListSender(NC_OBJ_ELE* ele, int lists, unsigned entries) : ele_(ele), count_(lists), entries_(entries) {
    for (int n = 0; n < lists; ++n) {
      std::vector<std::pair<uint16_t, uint32_t>> v;
      for (unsigned i = 0; i < entries; ++i) v.push_back({50, static_cast<uint32_t>(n * entries + i)});
      lists_.push_back(nc_par_test::format2(v));
    }
    thread_ = std::thread([this] { run(); });
  }
  ~ListSender() { join(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  bool through() const { return failed_.load() || done_.load() >= count_; }
  bool failed() const { return failed_.load(); }
  int done() const { return done_.load(); }

 private:
  void run() {
    for (int n = 0; n < count_ && !failed_; ++n) {
      std::memset(record_, 0, sizeof record_);
      nc_put32(record_, NC_LIST_REC_LENGTH, entries_ * 12u);
      nc_put32(record_, NC_LIST_REC_ENTRIES, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lists_[n].data())));
      nc_put16(record_, NC_LIST_REC_FORMAT, 2);
      uint8_t* par = static_cast<uint8_t*>(ele_->par_record);
      std::memset(par, 0, 44);
      nc_put32(par, 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record_)));
      unsigned short r;
      while ((r = ncaction_hw(ele_, 567, 512)) == 1) std::this_thread::yield();
      if (r != 0) {
        failed_ = true;
        break;
      }
      uint8_t rejected = 0;
      while (!seen([&] {
        rejected = record_[NC_LIST_REC_REJECTED];
        return record_[NC_LIST_REC_ACCEPTED] || rejected;
      }))
        std::this_thread::yield();
      if (rejected) failed_ = true;
      while (!seen([&] { return !NcStepFixture::pending(ele_); })) std::this_thread::yield();
      ++done_;
    }
  }

  // What `look` finds, read under the manager's section of global data.
  template <class Look>
  bool seen(Look look) {
    const RTK_HANDLE cs = ele_->module->list->cs_glvar;
    nc_cs_enter(cs);
    const bool yes = look();
    nc_cs_leave(cs);
    return yes;
  }

  NC_OBJ_ELE* ele_;
  const int count_;
  const unsigned entries_;
  std::vector<std::vector<uint8_t>> lists_;
  uint8_t record_[40] = {};
  std::atomic<int> done_{0};
  std::atomic<bool> failed_{false};
  std::thread thread_;
};
