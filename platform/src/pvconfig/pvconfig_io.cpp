// Writing and reading a process variable member by member: structures become the
// section's properties (nested structures and arrays groups named after the member,
// array elements "[i]"), elementary values text with the section's type code.
#include "pvconfig_io.h"
#include "../pv/pv_internal.h"
#include "zr/pvconfig.h"
#include "zr/sim/pv.h"
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zr::pvconfig {

namespace {

using Kind = zr_pv_type::Kind;
using Types = kest::IConfigReader;

constexpr int kMaxDepth = 32;

// The value's memory behind references (0 when a reference holds 0).
uintptr_t follow(const zr_pv_type*& t, uintptr_t address) {
  for (int i = 0; i < 8 && t != nullptr && t->kind == Kind::Reference; ++i) {
    UDINT target = 0;
    if (address != 0) std::memcpy(&target, reinterpret_cast<void*>(address), sizeof target);
    address = target;
    t = t->element;
  }
  return address;
}

// The elementary IEC code of a basic, subrange or enumeration type (0 for others).
UDINT elementary(const zr_pv_type* t) {
  if (t->kind == Kind::Basic || t->kind == Kind::Subrange) return t->iec;
  if (t->kind == Kind::Enum) return ZR_IEC_DINT;
  return 0;
}

uint32_t typeCode(UDINT iec) {
  switch (iec) {
    case ZR_IEC_BOOL: return Types::BOOL;
    case ZR_IEC_SINT: return Types::SINT;
    case ZR_IEC_INT: return Types::INT;
    case ZR_IEC_DINT: case ZR_IEC_TIME: return Types::DINT;
    case ZR_IEC_USINT: case ZR_IEC_BYTE: return Types::USINT;
    case ZR_IEC_UINT: case ZR_IEC_WORD: return Types::UINT;
    case ZR_IEC_UDINT: case ZR_IEC_DWORD: case ZR_IEC_DATE_AND_TIME: case ZR_IEC_DATE:
    case ZR_IEC_TIME_OF_DAY: case ZR_IEC_DT15: return Types::UDINT;
    case ZR_IEC_REAL: return Types::REAL;
    case ZR_IEC_LREAL: return Types::LREAL;
    case ZR_IEC_WSTRING: return Types::WSTRING;
    default: return Types::STRING;  // STRING, and 64-bit integers as decimal text
  }
}

template <class T>
T load(uintptr_t a) {
  T v;
  std::memcpy(&v, reinterpret_cast<void*>(a), sizeof v);
  return v;
}
template <class T>
void store(uintptr_t a, T v) {
  std::memcpy(reinterpret_cast<void*>(a), &v, sizeof v);
}

void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string textOf(UDINT iec, const zr_pv_type* t, uintptr_t a) {
  char buf[64];
  switch (iec) {
    case ZR_IEC_BOOL: return load<uint8_t>(a) ? "TRUE" : "FALSE";
    case ZR_IEC_SINT: std::snprintf(buf, sizeof buf, "%d", load<int8_t>(a)); break;
    case ZR_IEC_INT: std::snprintf(buf, sizeof buf, "%d", load<int16_t>(a)); break;
    case ZR_IEC_DINT: case ZR_IEC_TIME: std::snprintf(buf, sizeof buf, "%" PRId32, load<int32_t>(a)); break;
    case ZR_IEC_USINT: case ZR_IEC_BYTE: std::snprintf(buf, sizeof buf, "%u", load<uint8_t>(a)); break;
    case ZR_IEC_UINT: case ZR_IEC_WORD: std::snprintf(buf, sizeof buf, "%u", load<uint16_t>(a)); break;
    case ZR_IEC_LINT: std::snprintf(buf, sizeof buf, "%" PRId64, load<int64_t>(a)); break;
    case ZR_IEC_ULINT: case ZR_IEC_LWORD: std::snprintf(buf, sizeof buf, "%" PRIu64, load<uint64_t>(a)); break;
    case ZR_IEC_REAL: std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(load<float>(a))); break;
    case ZR_IEC_LREAL: std::snprintf(buf, sizeof buf, "%.17g", load<double>(a)); break;
    case ZR_IEC_STRING: {
      const char* s = reinterpret_cast<const char*>(a);
      return std::string(s, strnlen(s, t->size));
    }
    case ZR_IEC_WSTRING: {
      std::string out;
      for (UDINT i = 0; i + 1 < t->size / 2; ++i) {
        const uint16_t c = load<uint16_t>(a + 2 * i);
        if (c == 0) break;
        appendUtf8(out, c);
      }
      return out;
    }
    default: std::snprintf(buf, sizeof buf, "%" PRIu32, load<uint32_t>(a)); break;
  }
  return buf;
}

// Decodes UTF-8 into the WSTRING field (characters beyond the BMP and bad bytes
// become '?'); cut to the field, always terminated.
void storeWide(uintptr_t a, UDINT size, const char* text) {
  const UDINT capacity = size / 2;
  if (capacity == 0) return;
  UDINT n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p && n + 1 < capacity) {
    uint32_t c = *p++;
    if (c >= 0xE0 && c < 0xF0 && (p[0] & 0xC0) == 0x80 && (p[1] & 0xC0) == 0x80) {
      c = ((c & 0x0F) << 12) | ((p[0] & 0x3Fu) << 6) | (p[1] & 0x3Fu);
      p += 2;
    } else if (c >= 0xC0 && c < 0xE0 && (p[0] & 0xC0) == 0x80) {
      c = ((c & 0x1F) << 6) | (p[0] & 0x3Fu);
      p += 1;
    } else if (c >= 0x80) {
      c = '?';
      while ((*p & 0xC0) == 0x80) ++p;
    }
    store<uint16_t>(a + 2 * n++, static_cast<uint16_t>(c));
  }
  store<uint16_t>(a + 2 * n, 0);
}

// Reads one elementary value; false when the property is missing or does not convert.
bool readValue(kest::IConfigProperty& p, UDINT iec, const zr_pv_type* t, uintptr_t a) {
  if (!p.exists()) return false;
  const char* text = p.getText(nullptr);
  if (text == nullptr) return false;
  switch (iec) {
    case ZR_IEC_BOOL: store<uint8_t>(a, p.getBool(load<uint8_t>(a) != 0) ? 1 : 0); return true;
    case ZR_IEC_STRING: {
      char* dst = reinterpret_cast<char*>(a);
      if (t->size == 0) return true;
      std::strncpy(dst, text, t->size);
      dst[t->size - 1] = '\0';
      return true;
    }
    case ZR_IEC_WSTRING: storeWide(a, t->size, text); return true;
    case ZR_IEC_REAL: case ZR_IEC_LREAL: {
      char* end = nullptr;
      const double v = std::strtod(text, &end);
      if (end == text || *end != '\0') return false;
      if (iec == ZR_IEC_REAL) store<float>(a, static_cast<float>(v));
      else store<double>(a, v);
      return true;
    }
    default: break;
  }
  char* end = nullptr;
  const bool isSigned = iec == ZR_IEC_SINT || iec == ZR_IEC_INT || iec == ZR_IEC_DINT || iec == ZR_IEC_TIME ||
                        iec == ZR_IEC_LINT;
  if (isSigned) {
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0') return false;
    switch (t->size) {
      case 1: store<int8_t>(a, static_cast<int8_t>(v)); break;
      case 2: store<int16_t>(a, static_cast<int16_t>(v)); break;
      case 8: store<int64_t>(a, static_cast<int64_t>(v)); break;
      default: store<int32_t>(a, static_cast<int32_t>(v)); break;
    }
  } else {
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0') return false;
    switch (t->size) {
      case 1: store<uint8_t>(a, static_cast<uint8_t>(v)); break;
      case 2: store<uint16_t>(a, static_cast<uint16_t>(v)); break;
      case 8: store<uint64_t>(a, static_cast<uint64_t>(v)); break;
      default: store<uint32_t>(a, static_cast<uint32_t>(v)); break;
    }
  }
  return true;
}

struct Walker {
  kest::IConfigAccessor* out = nullptr;
  kest::IConfigReader* in = nullptr;
  bool warning = false;

  // One named entry of the current group: a property, or a group with its contents.
  void entry(const std::string& name, const zr_pv_type* t, uintptr_t a, int depth) {
    a = follow(t, a);
    if (t == nullptr || depth > kMaxDepth) return;
    if (a == 0) {  // behind a reference that is not set: nothing to read or write
      if (in != nullptr) warning = true;
      return;
    }
    const UDINT iec = elementary(t);
    if (iec != 0) {
      if (out != nullptr) {
        out->setProperty(name.c_str(), textOf(iec, t, a).c_str(), typeCode(iec));
      } else if (!readValue(in->property(name.c_str()), iec, t, a)) {
        warning = true;
      }
      return;
    }
    const int32_t entered = out != nullptr ? out->createGroup(name.c_str()) : in->enterGroup(name.c_str());
    if (entered >= 0) contents(t, a, depth + 1);
    else if (in != nullptr) warning = true;
    if (out != nullptr) out->leaveGroup();
    else in->leaveGroup();
  }

  // The members or elements of a structure or array into the current group.
  void contents(const zr_pv_type* t, uintptr_t a, int depth) {
    if (t->kind == Kind::Struct) {
      for (const auto& m : t->members) entry(m.name, m.type, a + m.offset, depth);
    } else if (t->kind == Kind::Array) {
      for (int64_t i = t->first; i <= t->last; ++i) {
        entry("[" + std::to_string(i) + "]", t->element, a + static_cast<UDINT>(i - t->first) * t->element->size,
              depth);
      }
    }
  }

  // The variable itself: a structure's members directly in the section, an array's
  // elements likewise, an elementary value as a property named after the variable.
  void variable(const std::string& name, const zr_pv_type* t, uintptr_t a) {
    if (t->kind == Kind::Struct || t->kind == Kind::Array) contents(t, a, 0);
    else entry(name, t, a, 0);
  }
};

int32_t run(Walker& w, uint32_t address) {
  if (address == 0) return static_cast<int32_t>(ZR_PVCONFIG_ERR_NO_VARIABLE);
  std::string name;
  if (!zr::pv::find_by_address(address, name)) return static_cast<int32_t>(ZR_PVCONFIG_ERR_NOT_PV);
  zr::pv::Resolved r;
  if (zr::pv::resolve(name.c_str(), r) != 0 || r.type == nullptr || r.address != address) {
    return static_cast<int32_t>(ZR_PVCONFIG_ERR_NOT_PV);
  }
  w.variable(name, r.type, r.address);
  return w.warning ? static_cast<int32_t>(ZR_PVCONFIG_WRN_READ) : 0;
}

}  // namespace

int32_t write(kest::IConfigAccessor* accessor, uint32_t address) {
  if (accessor == nullptr) return static_cast<int32_t>(ZR_PVCONFIG_ERR_NO_VARIABLE);
  Walker w;
  w.out = accessor;
  return run(w, address);
}

int32_t read(kest::IConfigReader* reader, uint32_t address) {
  if (reader == nullptr) return static_cast<int32_t>(ZR_PVCONFIG_ERR_NO_VARIABLE);
  Walker w;
  w.in = reader;
  return run(w, address);
}

}  // namespace zr::pvconfig
