// The hardware tree as text: nodes readied by plAction 25 with the modules plugged below
// them (plAction 23) and their attributes, written into a stream file of a file device;
// what to show, one node only, the file closed or kept open, and a handle that is no
// open stream.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "zr/hwtree.h"
#include "zr/sim/file.h"
#include "zr/plk.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"
#include "zr/symbols.h"

namespace fs = std::filesystem;

namespace {

UDINT A(const void* p) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(p)); }

class HwTreeText : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    char tmpl[] = "/tmp/zr_hwtree_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(zr_file_device_set("C", dir_.c_str()), 0u);
    ZR_PLK_IF_CFG ifc{"IF1", 1, 1000, 2, 1, 0};
    zr_plk_add_interface(&ifc);
    zr_plk_add_node(1, 3, FALSE);
    zr_plk_add_node(1, 4, FALSE);
    n3 = zr_plk_ident(1, 3);
    n4 = zr_plk_ident(1, 4);
    ASSERT_EQ(plAction(n3, PL_ACT_HWTREE_NODE, nullptr, 0), PL_OK);
    ASSERT_EQ(plAction(n4, PL_ACT_HWTREE_NODE, nullptr, 0), PL_OK);
    // The drive of node 3 with two attributes, a card below it, and node 4's drive.
    const UDINT drive_attrs[] = {A("BarCode_String"), 0, A("00990000001"), A("PlugModuleSuppressWarning"), 1, 0, 0, 0, 0};
    plug(n3, 0, 0, 0, drive_attrs);
    const UDINT card_attrs[] = {A("TqbType"), 2, 0, 0, 0, 0};
    plug(n3, 17, A("ORVANTgrid"), 1, card_attrs);
    const UDINT none[] = {0, 0, 0};
    plug(n4, 0, 0, 0, none);
  }
  void TearDown() override {
    zr_platform_reset();
    fs::remove_all(dir_);
  }
  void plug(UDINT node, UDINT code, UDINT family, UDINT position, const UDINT* attrs) {
    const UDINT block[5] = {0, code, family, position, A(attrs)};
    ASSERT_EQ(plAction(node, PL_ACT_PNP_PLUGGED, const_cast<UDINT*>(block), sizeof block), PL_OK);
  }
  std::string file() {
    std::ifstream in(dir_ + "/tree.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  UDINT show(UDINT what, UDINT from) { return _hwtreeShowEx(_fopen("C:\\tree.txt", "w"), what, from, 1); }
  std::string dir_;
  UDINT n3 = 0, n4 = 0;
};

TEST_F(HwTreeText, TheTreeAsText) {
  const std::string all =
      "Hardware tree\n"
      "IF1.ST3\n"
      "  0: - code 0\n"
      "    BarCode_String = \"00990000001\"\n"
      "    PlugModuleSuppressWarning = 1\n"
      "  1: ORVANTgrid code 17\n"
      "    TqbType = 2\n"
      "IF1.ST4\n"
      "  0: - code 0\n";
  struct Row { UDINT what, from; std::string text; };
  for (const Row& r : std::vector<Row>{
           {7, 0, all},
           {HWTREE_SHOW_NODES, 0, "Hardware tree\nIF1.ST3\nIF1.ST4\n"},
           {HWTREE_SHOW_NODES | HWTREE_SHOW_MODULES, n4, "Hardware tree\nIF1.ST4\n  0: - code 0\n"},
           {7, zr_plk_ident(1, 9), "Hardware tree\n"}}) {
    EXPECT_EQ(show(r.what, r.from), 0u) << r.what << " " << r.from;
    EXPECT_EQ(file(), r.text) << r.what << " " << r.from;
    EXPECT_EQ(zr_file_open_streams(), 0u) << "closed after writing";
  }
  UDINT adr = 0;
  EXPECT_EQ(sysSymFindByName("_hwtreeShowEx", &adr, nullptr), 0u);
}

TEST_F(HwTreeText, KeptOpenAndRefusedHandles) {
  void* f = _fopen("C:\\tree.txt", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(_hwtreeShowEx(f, HWTREE_SHOW_NODES, n3, 0), 0u);
  EXPECT_EQ(zr_file_open_streams(), 1u) << "kept open";
  EXPECT_EQ(_hwtreeShowEx(f, HWTREE_SHOW_NODES, n4, 1), 0u);
  EXPECT_EQ(file(), "Hardware tree\nIF1.ST3\nHardware tree\nIF1.ST4\n");
  EXPECT_EQ(_hwtreeShowEx(f, 7, 0, 1), static_cast<UDINT>(HWTREE_ERR_FILE)) << "closed already";
  EXPECT_EQ(_hwtreeShowEx(nullptr, 7, 0, 1), static_cast<UDINT>(HWTREE_ERR_FILE));
  void* ro = _fopen("C:\\tree.txt", "r");
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(_hwtreeShowEx(ro, 7, 0, 1), static_cast<UDINT>(HWTREE_ERR_WRITE)) << "a file opened for reading";
  EXPECT_EQ(zr_file_open_streams(), 0u) << "closed after the failed write too";
}

TEST(HwTreeHeader, Values) {
  EXPECT_EQ(HWTREE_SHOW_NODES, 1u);
  EXPECT_EQ(HWTREE_SHOW_MODULES, 2u);
  EXPECT_EQ(HWTREE_SHOW_ATTRS, 4u);
  EXPECT_EQ(HWTREE_ERR_FILE, 20940u);
  EXPECT_EQ(HWTREE_ERR_WRITE, 20941u);
}

}  // namespace
