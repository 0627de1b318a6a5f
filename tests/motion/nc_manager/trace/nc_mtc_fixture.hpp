// A small NC list for the multi-axis trace's text side: one POWERLINK module with three
// axes, three virtual axes and three module objects, the axes named X1 .. X3 and the
// virtual axes V1 .. V3, the operating system's module and file functions found, a file
// device "DEV" on a fresh folder, and a trace record whose storage fields the tests set.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "nc_mini_list.hpp"
#include "nc_mutrc_text_target.hpp"
#include "startup/nc_startup.h"
#include "trace/nc_mtc.h"
#include "trace/nc_mutrc.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"

class NcMtcFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    l = &mini.list;
    mini.name_axes();
    ASSERT_EQ(InitZrFunct(&l->zr_funct), 0u);
    nc_read_tamberlo_fun(l);
    ASSERT_EQ(l->file_fns_found, 1u);
    char templ[] = "/tmp/nc_mtc_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    ASSERT_EQ(zr_file_device_set("DEV", dir.c_str()), 0u);
    std::memset(&d, 0, sizeof d);
  }
  void TearDown() override {
    zr_platform_reset();
    std::filesystem::remove_all(dir);
  }
  // Names element i's object (its data record's byte 28).
  void name(int i, const std::string& n) {
    char* at = static_cast<char*>(mini.ele[i].data) + 28;
    std::memset(at, 0, 48);
    std::memcpy(at, n.data(), n.size() < 48 ? n.size() : 47);
  }
  void* obj(int i) const { return mini.ele[i].data; }
  std::string file(const std::string& n) const {
    std::ifstream in(dir + "/" + n, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void storage(uint16_t kind, const char* n, uint16_t format = 0) { zrtest::storage_target(d, kind, format, n); }

  zrtest::NcMiniList mini;
  MC_NC_LIST* l = nullptr;
  MUTRC_DATA d{};
  std::string dir;
};
