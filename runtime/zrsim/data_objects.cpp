// The runner's data objects between runs (see data_objects.hpp), through the platform's
// module list and data-object calls only.
#include "data_objects.hpp"
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>
#include "zr/datobj.h"
#include "zr/kvm.h"
#include "zr/module.h"

namespace zrsim {

namespace {

constexpr char kMagic[8] = {'Z', 'R', 'D', 'A', 'T', 'O', 'B', 'J'};
// Version 1 holds data objects only; version 2 leads each record with its kind.
constexpr uint32_t kVersion = 2;
constexpr uint8_t kDataObject = 0, kModuleImage = 1;
// The memory type of the modules that libraries make at run time to be kept (the NC
// manager's saved cams, INIT parameters and setups).
constexpr USINT kKeptModuleMemory = 65;
// The longest module image kept.
constexpr uint32_t kImageMax = 64u << 20;
// Copies of damaged files kept side by side at most.
constexpr unsigned kMaxAside = 1000;

uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A reader over the file's bytes that fails once it would read past their end.
struct Reader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  size_t end;
  bool ok = true;
  bool take(void* out, size_t n) {
    if (!ok || n > end - at) return ok = false;
    std::memcpy(out, bytes.data() + at, n);
    at += n;
    return true;
  }
  uint8_t byte() {
    uint8_t b = 0;
    take(&b, 1);
    return b;
  }
  uint32_t word() {
    uint8_t b[4] = {};
    take(b, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
  }
};

struct Kept {
  uint8_t kind = kDataObject;
  std::string name;
  uint8_t memType = 0;
  uint32_t option = 0;
  size_t offset = 0;  // of the payload in the file's bytes
  uint32_t length = 0;
};

bool readFile(const std::string& file, std::vector<uint8_t>& out, bool& missing) {
  missing = false;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) {
    missing = true;
    return false;
  }
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

// The objects of a file's bytes, or an empty text's opposite: why they do not read.
std::string parse(const std::vector<uint8_t>& bytes, std::vector<Kept>& out) {
  if (bytes.size() < sizeof kMagic + 12 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return "not a data object file";
  const size_t body = bytes.size() - 4;
  Reader r{bytes, sizeof kMagic, body};
  Reader tail{bytes, body, bytes.size()};
  if (tail.word() != crc32(bytes.data(), body)) return "its check sum does not match";
  const uint32_t version = r.word();
  if (version != 1 && version != kVersion) return "of another version";
  const uint32_t count = r.word();
  for (uint32_t i = 0; i < count && r.ok; ++i) {
    Kept k;
    if (version >= 2) k.kind = r.byte();
    if (k.kind != kDataObject && k.kind != kModuleImage) return "an object's kind is unknown";
    const uint8_t n = r.byte();
    const size_t name_max = k.kind == kDataObject ? DATOBJ_NAME_MAX : ZR_KVM_NAME_MAX;
    if (n == 0 || n > name_max) return "an object's name is out of range";
    char name[64] = {};
    r.take(name, n);
    k.name.assign(name, n);
    k.memType = r.byte();
    k.option = r.word();
    k.length = r.word();
    const uint32_t length_max = k.kind == kDataObject ? DATOBJ_LEN_MAX : kImageMax;
    if (k.length == 0 || k.length > length_max) return "an object's length is out of range";
    k.offset = r.at;
    if (k.length > r.end - r.at) return "it ends within an object";
    r.at += k.length;
    out.push_back(std::move(k));
  }
  if (!r.ok) return "it ends within an object";
  if (r.at != body) return "bytes follow the last object";
  return "";
}

// Moves `file` to the first free name "<file>.unused.<n>" (n from 1): a link that
// fails on a name in use, so an earlier copy set aside is never written over. The new
// name, or an empty text when the file could not be moved.
std::string putAside(const std::string& file) {
  for (unsigned n = 1; n <= kMaxAside; ++n) {
    const std::string aside = file + ".unused." + std::to_string(n);
    if (::link(file.c_str(), aside.c_str()) == 0) {
      ::unlink(file.c_str());
      return aside;
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

}  // namespace

std::string restoreDataObjects(const std::string& file, unsigned& restored) {
  restored = 0;
  std::vector<uint8_t> bytes;
  bool missing = false;
  if (!readFile(file, bytes, missing)) return missing ? "" : file + " cannot be read";
  std::vector<Kept> kept;
  if (std::string why = parse(bytes, kept); !why.empty()) {
    // Put aside, so that the end of this run does not write over what it held.
    const std::string aside = putAside(file);
    if (aside.empty()) return file + " is not used: " + why;
    return file + " is not used: " + why + "; it was moved to " + aside;
  }
  for (const Kept& k : kept) {
    if (k.kind == kModuleImage) {  // a module made at run time: its image installed again
      UDINT adr = 0, handle = 0;
      UINT st = KvmAllocModuleMemory(k.length, k.memType, &adr);
      if (st == 0 && adr != 0) {
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(adr)), bytes.data() + k.offset, k.length);
        st = _KV_installEx(adr, 0, 0, &handle);
        if (st != 0) KvmFreeModuleMemory(adr);
      } else if (st == 0) {
        st = 1;
      }
      if (st != 0)
        return "module " + k.name + " of " + file + " cannot be installed again (status " + std::to_string(st) + ")";
      ++restored;
      continue;
    }
    DatObjCreate_typ fb{};
    fb.enable = 1;
    fb.pName = k.name.c_str();
    fb.len = k.length;
    fb.MemType = k.memType;
    fb.Option = k.option;
    fb.pCpyData = static_cast<UDINT>(reinterpret_cast<uintptr_t>(bytes.data() + k.offset));
    DatObjCreate(&fb);
    if (fb.status != 0)
      return "data object " + k.name + " of " + file + " cannot be created again (status " +
             std::to_string(fb.status) + ")";
    ++restored;
  }
  return "";
}

namespace {

uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void putRecord(std::vector<uint8_t>& out, uint8_t kind, const char* name, USINT mem_type, uint32_t option,
               const uint8_t* data, uint32_t length) {
  const size_t n = std::strlen(name);
  out.push_back(kind);
  out.push_back(static_cast<uint8_t>(n));
  out.insert(out.end(), name, name + n);
  out.push_back(mem_type);
  put32(out, option);
  put32(out, length);
  out.insert(out.end(), data, data + length);
}

// The file's bytes for every object to keep; `kept` counts them.
std::vector<uint8_t> image(unsigned& kept) {
  kept = 0;
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  put32(out, kVersion);
  put32(out, 0);  // the count, once known
  UDINT h = 0;
  for (UINT st = _moGetFirst(&h); st == ZR_MO_OK;) {
    USINT type = 0, mem_type = 0;
    const char* name = nullptr;
    UDINT adr = 0;
    if (_moGetType(h, &type) == ZR_MO_OK && _moGetNameRef(h, &name) == ZR_MO_OK && name != nullptr) {
      const size_t n = std::strlen(name);
      if (type == DATOBJ_MODULE_TYPE) {
        DatObjInfo_typ info{};
        info.enable = 1;
        info.pName = name;
        DatObjInfo(&info);
        if (info.status == 0 && n >= 1 && n <= DATOBJ_NAME_MAX && info.len != 0) {
          putRecord(out, kDataObject, name, info.MemType, info.Option,
                    reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(info.pDatObjMem)), info.len);
          ++kept;
        }
      } else if (_moGetMemType(h, &mem_type) == ZR_MO_OK && mem_type == kKeptModuleMemory &&
                 _moGetModulePtr(h, &adr) == ZR_MO_OK && adr != 0 && n >= 1 && n <= ZR_KVM_NAME_MAX) {
        // A module installed at run time from module memory: its image, as long as its
        // header says (the check sums behind its data included), is installed again.
        const uint8_t* img = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(adr));
        const uint32_t size = be32(img + 14);
        if (size >= 48 && size <= kImageMax) {
          putRecord(out, kModuleImage, name, mem_type, 0, img, size);
          ++kept;
        }
      }
    }
    UDINT next = 0;
    st = _moGetNext(h, &next);
    h = next;
  }
  for (int i = 0; i < 4; ++i) out[sizeof kMagic + 4 + i] = static_cast<uint8_t>(kept >> (8 * i));
  put32(out, crc32(out.data(), out.size()));
  return out;
}

}  // namespace

std::string keepDataObjects(const std::string& file, unsigned& kept, uint32_t* last_written) {
  const std::vector<uint8_t> out = image(kept);
  uint32_t check = 0;
  std::memcpy(&check, out.data() + out.size() - 4, 4);
  if (last_written != nullptr && *last_written == check) return "";  // nothing changed since
  const std::string temporary = file + ".new";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) return temporary + " cannot be written";
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  const bool flushed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!written || !flushed || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
    std::remove(temporary.c_str());
    return file + " cannot be written";
  }
  if (last_written != nullptr) *last_written = check;
  return "";
}

}  // namespace zrsim
