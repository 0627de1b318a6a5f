// Benchmarks of the multi-axis trace's text side and the diagnostics pages' largest page:
// - an upload of 100 channels x 10,000 rows (ten drive blocks of ten REAL channels)
//   written as a CSV file: bytes of the image per second, and x_floor against the same
//   data lines written plainly: each row's time per drive block by snprintf("%.6f") and
//   each channel's value by snprintf("%.16f"), joined as "time,value," and ended by
//   CR LF, the lines written with fwrite into a file of the same device (the header
//   lines, a few dozen, are left out of the floor);
// - the error-list page of 64 axes with 20 errors each (the pages compose every answer
//   twice, once for its length and once into a block of exactly that size), and x_floor
//   against composing the same page once into a growing std::string from the same
//   records: each axis's error FIFO read newest first, each record's three texts found
//   in a hashed table of the message texts (filled once from the manager's texts), its
//   time formatted from gmtime_r, the record's element written by snprintf.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>
#include "diag/nc_diag.h"
#include "diag/nc_diag_int.h"
#include "floor_ratio.hpp"
#include "nc_errrec.h"
#include "nc_list_init.h"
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
  const std::string path = u.dir + "/floor.csv";
  auto plain = [&] {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::vector<char> buffer(MUTRC_FILE_BUF_SIZE);
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    std::string line;
    char time[32], value[64];
    size_t at = u.d.hdr_len;
    std::vector<const uint8_t*> rows(kBlocks);
    std::vector<double> times(kBlocks), steps(kBlocks);
    for (unsigned b = 0; b < kBlocks; ++b) {
      const uint8_t* blk = u.image.data() + at;
      uint32_t first;
      float samp;
      std::memcpy(&first, blk + 12, 4);
      std::memcpy(&samp, blk + 4, 4);
      rows[b] = blk + 60;
      times[b] = static_cast<double>(first) / 1000000.0;
      steps[b] = samp;
      at += u.d.entry[b].length;
    }
    for (unsigned r = 0; r < kRows; ++r) {
      line.clear();
      for (unsigned b = 0; b < kBlocks; ++b) {
        const int tn = std::snprintf(time, sizeof time, "%.6f", times[b]);
        for (unsigned c = 0; c < kChannels; ++c) {
          float v;
          std::memcpy(&v, rows[b] + (r * kChannels + c) * 4, 4);
          const int vn = std::snprintf(value, sizeof value, "%.16f", static_cast<double>(v));
          line.append(time, static_cast<size_t>(tn)).append(",").append(value, static_cast<size_t>(vn)).append(",");
        }
        times[b] += steps[b];
      }
      line.append("\r\n");
      std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
  };
  zrbench::reportFloor(st, [&] { u.convert(); }, plain, 2e-3, 3);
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
  for (auto _ : st) benchmark::DoNotOptimize(p.page());
  st.counters["page_bytes"] = static_cast<double>(text.size());
  // The floor's message texts, by ParID, number and info.
  struct Texts {
    std::string t[3];
  };
  auto key = [](const ErrorRecord& r) { return (uint64_t{r.ParID} << 48) ^ (uint64_t{r.Number} << 32) ^ r.Info; };
  std::unordered_map<uint64_t, Texts> texts;
  for (NC_MOD* m = p.l->first_module; m; m = m->next)
    for (const NC_ERR_FIFO_ENTRY& e : m->first_ele[0].err_fifo.entry) {
      char t[3][TQB_TEXT_SIZE];
      if (e.rec.Number && tqb_error_texts(p.l, &e.rec, t)) texts[key(e.rec)] = Texts{{t[0], t[1], t[2]}};
    }
  auto plain = [&] {
    std::string page = "<TQB_Motion_ErrorList>";
    char element[1024];
    for (NC_MOD* m = p.l->first_module; m; m = m->next) {
      const NC_OBJ_ELE& ele = m->first_ele[0];
      const char* name = static_cast<const char*>(ele.data) + 28;
      std::snprintf(element, sizeof element, "<TQB_Motion_ErrorList Name=\"%.47s\">", name);
      page += element;
      const NC_FIFO_HDR& h = ele.err_fifo.hdr;
      unsigned at = (h.wr - NC_FIFO_HDR_SIZE) / NC_ERR_FIFO_ENTRY_SIZE % NC_ERR_FIFO_ENTRIES;
      for (unsigned j = 0; j < NC_ERR_FIFO_ENTRIES; ++j) {
        at = at == 0 ? NC_ERR_FIFO_ENTRIES - 1 : at - 1;
        const NC_ERR_FIFO_ENTRY& e = ele.err_fifo.entry[at];
        if (!e.rec.Number) break;
        auto it = texts.find(key(e.rec));
        if (it == texts.end()) continue;
        char time[64] = "";
        if (e.time[0]) {
          const time_t seconds = static_cast<time_t>(e.time[0]);
          struct tm t;
          gmtime_r(&seconds, &t);
          std::snprintf(time, sizeof time, "%04d-%02d-%02dT%02d:%02d:%02d.%06lu", t.tm_year + 1900, t.tm_mon + 1,
                        t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<unsigned long>(e.time[1] / 1000u));
        }
        std::snprintf(element, sizeof element,
                      "<ErrorRecord ParID=\"%u\" Number=\"%u\" Text_ParID=\"%s\" Text_Number=\"%s\" "
                      "Text_Info=\"%s\" Acknowledged=\"%s\" Time=\"%s\" />",
                      static_cast<unsigned>(e.rec.ParID), static_cast<unsigned>(e.rec.Number), it->second.t[0].c_str(),
                      it->second.t[1].c_str(), it->second.t[2].c_str(), j < 1 ? "0" : "1", time);
        page += element;
      }
      page += "</TQB_Motion_ErrorList>";
    }
    page += "</TQB_Motion_ErrorList>";
    return page;
  };
  if (texts.empty() || plain().size() < text.size() / 2) {
    st.SkipWithError("the floor's page is not the page");
    return;
  }
  zrbench::reportFloor(st, [&] { benchmark::DoNotOptimize(p.page()); }, [&] { benchmark::DoNotOptimize(plain()); });
}
BENCHMARK(BM_ErrorListPageOf64Axes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
