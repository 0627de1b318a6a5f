// The deployment records' index against the walk over the records that it replaces:
// random records with few distinct names and objects (so that most look-ups hit, many
// keys more than once, managers among them), each look-up compared after every added
// record; and the full index refusing more than its room.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "nc_depl_index.h"

namespace {

// The walks of the deployment reader before the index: the first earlier record with
// the name, and the first earlier record (no manager) with the object.
int32_t walkName(const std::vector<NC_DEPL_REC>& recs, uint32_t n, const NC_TEXT_REF& name) {
  for (uint32_t i = 0; i < n; ++i)
    if (recs[i].name.len == name.len && (name.len == 0 || std::memcmp(recs[i].name.ptr, name.ptr, name.len) == 0))
      return static_cast<int32_t>(i);
  return -1;
}
int32_t walkObject(const std::vector<NC_DEPL_REC>& recs, uint32_t n, const NC_DEPL_REC& r) {
  for (uint32_t i = 0; i < n; ++i) {
    const NC_DEPL_REC& o = recs[i];
    if (o.obj_type != NC_OBJTYP_MANAGER && o.node_nr == r.node_nr && o.if_type == r.if_type &&
        o.if_index == r.if_index && o.obj_type == r.obj_type && o.channel == r.channel)
      return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

TEST(DeploymentIndex, AnswersAsTheWalkOverTheRecords) {
  // Names share prefixes and differ in length by one character; the text outlives the records.
  const std::string text = "AxisAxis1Axis10Axis2ManagerXaxis";
  const NC_TEXT_REF names[] = {{text.data(), 4}, {text.data() + 4, 5}, {text.data() + 9, 6}, {text.data() + 15, 5},
                               {text.data() + 20, 7}, {text.data() + 27, 5}, {text.data(), 3}};
  const uint16_t types[] = {1, 3, 4, NC_OBJTYP_MANAGER};
  const int16_t ifTypes[] = {0, 1, 129};
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    std::mt19937 rng(seed);
    const uint32_t n = 300;
    std::vector<NC_DEPL_REC> recs(n);
    auto random = [&](NC_DEPL_REC& r) {
      r = NC_DEPL_REC{};
      r.name = names[rng() % (sizeof names / sizeof names[0])];
      r.obj_type = types[rng() % 4];
      r.if_type = ifTypes[rng() % 3];
      r.if_index = static_cast<uint16_t>(rng() % 2);
      r.node_nr = static_cast<uint16_t>(1 + rng() % 4);
      r.channel = static_cast<uint16_t>(rng() % 3);
    };
    for (auto& r : recs) random(r);
    NC_DEPL_INDEX* index = nc_depl_index_new(n);
    ASSERT_NE(index, nullptr);
    for (uint32_t added = 0; added <= n; ++added) {
      ASSERT_EQ(nc_depl_index_count(index), added);
      for (int q = 0; q < 8; ++q) {
        NC_DEPL_REC probe;
        random(probe);
        ASSERT_EQ(nc_depl_index_find_name(index, recs.data(), &probe.name), walkName(recs, added, probe.name))
            << "seed " << seed << " after " << added;
        ASSERT_EQ(nc_depl_index_find_object(index, recs.data(), &probe), walkObject(recs, added, probe))
            << "seed " << seed << " after " << added;
      }
      if (added < n) {
        ASSERT_EQ(nc_depl_index_add(index, recs.data()), 0u);
      }
    }
    EXPECT_EQ(nc_depl_index_add(index, recs.data()), 1u) << "no room for a record past the capacity";
    nc_depl_index_free(index);
  }
  EXPECT_EQ(nc_depl_index_new(0x10001u), nullptr);
  EXPECT_EQ(nc_depl_index_find_name(nullptr, nullptr, &names[0]), -1);
}
