// Benchmarks of the multi-axis trace's text side and the diagnostics pages' largest page:
// - an upload of 100 channels x 10,000 rows (ten drive blocks of ten REAL channels)
//   written as a CSV file: bytes of the image per second, and x_floor against memcpy of
//   the same bytes;
// - the error-list page of 64 axes with 20 errors each (the pages compose every answer
//   twice, once for its length and once into a block of exactly that size), and x_floor
//   against composing the same text once into a growing buffer.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "diag/nc_diag.h"
#include "floor_ratio.hpp"
#include "nc_errrec.h"
#include "startup/nc_list_init.h"
#include "nc_mutrc_text_target.hpp"
#include "nc_test_config.hpp"
#include "startup/nc_startup.h"
#include "trace/nc_mutrc.h"
#include "zr/rtk.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "zr/sm.h"

namespace {

constexpr unsigned kBlocks = 10, kChannels = 10, kRows = 10000;

// The upload's memory image and the record's trace list.
struct Upload {
  MC_NC_LIST list{};
  MUTRC_DATA d{};
  std::vector<uint8_t> image;
  std::vector<char> line;
  std::vector<uint8_t> file_buf;
  NC_OBJ_ELE ele{};
  std::string dir;
  Upload() {
    zr_platform_reset();
    InitZrFunct(&list.zr_funct);
    nc_read_tamberlo_fun(&list);
    char templ[] = "/tmp/bench_mutrc_text_XXXXXX";
    if (!mkdtemp(templ)) abort();
    dir = templ;
    zr_file_device_set("DEV", templ);
    d.entries = kBlocks;
    d.hdr_len = 48 * (kBlocks + 1);
    image.assign(d.hdr_len, 0);
    const uint32_t row = 4 * kChannels, len = 60 + kRows * row;
    for (unsigned b = 0; b < kBlocks; ++b) {
      std::snprintf(reinterpret_cast<char*>(&image[48 + 48 * b]), 48, "X%u", b + 1);
      std::vector<uint8_t> blk(len, 0);
      const uint32_t rows = kRows, first = 1000000 + 100 * b;
      const float samp = 0.0004f;
      std::memcpy(&blk[0], &rows, 4);
      std::memcpy(&blk[4], &samp, 4);
      std::memcpy(&blk[12], &first, 4);
      for (unsigned c = 0; c < kChannels; ++c) {
        const uint16_t parid = static_cast<uint16_t>(100 + c);
        std::memcpy(&blk[20 + 4 * c], &parid, 2);
        blk[22 + 4 * c] = 8;
      }
      for (unsigned r = 0; r < kRows; ++r)
        for (unsigned c = 0; c < kChannels; ++c) {
          const float v = static_cast<float>(std::sin(0.001 * r + c) * (100.0 + c));
          std::memcpy(&blk[60 + r * row + 4 * c], &v, 4);
        }
      d.entry[b].ele = &ele;
      d.entry[b].count = kChannels;
      d.entry[b].length = len;
      image.insert(image.end(), blk.begin(), blk.end());
    }
    d.data_len = static_cast<uint32_t>(image.size()) - d.hdr_len;
    zrtest::text_file_target(d, line, MUTRC_LINE_BUF_SIZE, MUTRC_FORMAT_CSV, "trc");
    file_buf.assign(MUTRC_FILE_BUF_SIZE, 0);
    d.file_buf = file_buf.data();
    d.file_buf_size = MUTRC_FILE_BUF_SIZE;
  }
  ~Upload() { std::filesystem::remove_all(dir); }
  bool convert() {
    d.job_err = ErrorRecord{};
    return mutrc_convert_bin_to_text_file(&list, &d, image.data(), d.line_buf) == 0;
  }
};

void BM_UploadAsCsv(benchmark::State& st) {
  Upload u;
  for (auto _ : st)
    if (!u.convert()) st.SkipWithError("the conversion failed");
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(u.image.size()));
  st.counters["csv_bytes"] = static_cast<double>(u.d.file_written);
  std::vector<uint8_t> copy(u.image.size());
  zrbench::reportFloor(st, [&] { u.convert(); },
                       [&] {
                         std::memcpy(copy.data(), u.image.data(), u.image.size());
                         benchmark::ClobberMemory();
                       },
                       2e-3, 3);
}
BENCHMARK(BM_UploadAsCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the 64-axis error-list page ----

constexpr unsigned kAxes = 64, kErrors = 20;

struct Pages {
  TestConfig c;
  MC_NC_LIST* l = nullptr;
  Pages() {
    zr_platform_reset();
    std::vector<uint16_t> nodes;
    for (unsigned i = 0; i < kAxes; ++i) nodes.push_back(static_cast<uint16_t>(i + 1));
    NC_CFG_PLK_IF& r = c.plk[c.plk_n++];
    std::strncpy(r.name, "IF1", sizeof r.name - 1);
    for (unsigned i = 0; i < kAxes; ++i) r.nodes[i] = nodes[i];
    r.node_count = kAxes;
    for (unsigned i = 0; i < kAxes; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "X%u", i + 1);
      c.object(name, NC_OBJ_AXIS, NC_IFTYP_PLK, 0, nodes[i], 0);
    }
    l = nc_list_alloc(c.finish(), 0x5092, nullptr);
    RtkCreateCriticalSection("Orv10CmdSema", &l->cs_cmd);
    RtkCreateCriticalSection("Orv10GlVarCritS", &l->cs_glvar);
    RtkCreateCriticalSection("Orv10NetTrCritS", &l->cs_nettr);
    TqbMotionInit(l);
    TQB_REQUEST req{};
    TqbMotionAction_Execute(0, 2, &req);
    TqbMotionAction_Execute(0, 2 | TQB_RELEASE, &req);
    for (NC_MOD* m = l->first_module; m; m = m->next)
      for (unsigned k = 0; k < kErrors; ++k) {
        const ErrorRecord rec{0, static_cast<uint16_t>(32401 + k % 10), k};
        write_err_rec(&m->first_ele[0], &rec);
      }
  }
  std::string page() {
    TQB_REQUEST req{};
    TqbMotionAction_Execute(0, 4, &req);
    std::string s = req.status == 0 && req.answer ? std::string(req.answer, req.answer_len) : std::string();
    TqbMotionAction_Execute(0, 4 | TQB_RELEASE, &req);
    return s;
  }
};

void BM_ErrorListPageOf64Axes(benchmark::State& st) {
  Pages p;
  const std::string text = p.page();
  if (text.empty() || text.find("<ErrorRecord ") == std::string::npos) {
    st.SkipWithError("no error list");
    return;
  }
  // The same text's pieces, one element each, for the floor.
  std::vector<std::string> pieces;
  for (size_t at = 0; at < text.size();) {
    const size_t next = text.find('<', at + 1);
    pieces.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next == std::string::npos ? text.size() : next;
  }
  for (auto _ : st) benchmark::DoNotOptimize(p.page());
  st.counters["page_bytes"] = static_cast<double>(text.size());
  zrbench::reportFloor(st, [&] { benchmark::DoNotOptimize(p.page()); },
                       [&] {
                         std::string once;
                         char element[512];
                         for (const std::string& piece : pieces) {
                           std::snprintf(element, sizeof element, "%s", piece.c_str());
                           once += element;
                         }
                         benchmark::DoNotOptimize(once);
                       });
}
BENCHMARK(BM_ErrorListPageOf64Axes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
