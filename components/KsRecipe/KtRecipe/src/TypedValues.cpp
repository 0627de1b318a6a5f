// The translators of typed values: process-variable memory into a format's parameter
// writer on a save, a format's values back into process-variable memory on a load,
// each by the rules of its IEC type.
#include "kest/KsRecipe/TypedValues.hpp"
#include <cmath>
#include <cstdio>
#include <iterator>
#include "kest/KsRecipe/PvAccess/PvElements.hpp"
#include "kest/KsRecipe/PvAccess/PvSystem.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "utf8.h"

namespace kest {
namespace KsRecipe {

namespace {

// The largest finite 32-bit float, written as a double, so that a REAL can be checked before it is
// narrowed.
constexpr double kRealMax = 3.4028234663852886e38;

const char* typeName(UDINT type) { return PvSystem::getNameForType(type); }

// "[i]" into a small buffer.
struct IndexName {
  explicit IndexName(long index) { std::snprintf(text, sizeof text, "[%ld]", index); }
  char text[16];
};

// UTF-16 units of the field (up to the zero character or the field's end) as UTF-8; a
// surrogate that is not part of a pair becomes U+FFFD.
void wideToUtf8(UDINT address, UDINT size, llvm::SmallVectorImpl<char>& out) {
  // The size is in bytes; an odd last byte is left out, so 7 bytes give 3 units.
  const UDINT units = size / 2;
  auto unit = [address](UDINT i) { return valueAs<uint16_t>(address + 2 * i); };
  auto sink = std::back_inserter(out);
  for (UDINT i = 0; i < units; ++i) {
    uint32_t cp = unit(i);
    if (cp == 0) break;
    // The bound is tested before the next unit is read, so a high surrogate at the field's end
    // does not lead past it.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      // Each half gives ten bits: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600. The second
      // unit is then skipped.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // utf8::append throws on a surrogate code point, so a lone one has to be replaced before the
      // call.
      cp = 0xFFFD;
    }
    utf8::append(cp, sink);
  }
  // The caller passes the buffer on as a C string, which needs this terminator even for an empty
  // text.
  out.push_back('\0');
}

}  // namespace

PlainValueStore& PlainValueStore::instance() {
  static PlainValueStore store;
  return store;
}

// ---- save ----

void RecipeWriter::writeSimpleValue(IParameterWriter& w, const char* name, UDINT type, UDINT address, UDINT size) {
  const char* t = typeName(type);
  switch (type) {
    // Any byte other than zero is saved as true, not just 1.
    case ZR_IEC_BOOL: w.addNamedBoolean(name, t, valueAs<uint8_t>(address) != 0); return;
    case ZR_IEC_SINT: w.addNamedInt32(name, t, valueAs<int8_t>(address)); return;
    case ZR_IEC_INT: w.addNamedInt32(name, t, valueAs<int16_t>(address)); return;
    case ZR_IEC_DINT: case ZR_IEC_TIME: case ZR_IEC_DATE: w.addNamedInt32(name, t, valueAs<int32_t>(address)); return;
    case ZR_IEC_USINT: case ZR_IEC_BYTE: w.addNamedUInt32(name, t, valueAs<uint8_t>(address)); return;
    case ZR_IEC_UINT: case ZR_IEC_WORD: w.addNamedUInt32(name, t, valueAs<uint16_t>(address)); return;
    case ZR_IEC_UDINT: case ZR_IEC_DATE_AND_TIME: case ZR_IEC_TIME_OF_DAY: case ZR_IEC_DWORD:
      w.addNamedUInt32(name, t, valueAs<uint32_t>(address));
      return;
    case ZR_IEC_REAL: w.addNamedFloat(name, t, valueAs<float>(address)); return;
    case ZR_IEC_LREAL: w.addNamedFloat(name, t, valueAs<double>(address)); return;
    case ZR_IEC_STRING: {
      const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
      // The search for the zero byte stops at the field's size, so a field filled to its last byte
      // is not read beyond its end.
      const size_t n = strnlen(text, size);
      if (n < size) {
        w.addNamedString(name, t, text);
      } else {  // no zero byte inside the field: only the field is read
        llvm::SmallString<256> copy(llvm::StringRef(text, n));
        w.addNamedString(name, t, copy.c_str());
      }
      return;
    }
    case ZR_IEC_WSTRING: {
      llvm::SmallString<256> text;
      wideToUtf8(address, size, text);
      w.addNamedString(name, t, text.data());
      return;
    }
    default:
      return;  // OTHER, ULINT, ARRAY_OF_STRUCT, LWORD, UNKNOWN, LINT: nothing
  }
}

void RecipeWriter::frame_(const char* name) {
  // Only the outermost value opens a parameter; members and elements below it share that one.
  // endFrame_() has to see the same depth to close what was opened here.
  if (depth_ == 0) writer_->beginParameter(name, "PvParameter");
}

void RecipeWriter::endFrame_() {
  if (depth_ == 0) writer_->endParameter();
}

bool RecipeWriter::visitFailed(const char* name, Status status) {
  Log::EventRef e = listener_.event(status, RecipeCode::WRN_WALK_FAILED);
  if (e) {
    e->attach(name ? name : "");
    e.send();
  }
  return true;
}

void RecipeWriter::parameterFound(const ParameterInfo& info) {
  // A negative index marks a value with a name of its own. An array element opens no frame, and
  // endFrame_() below relies on the depth being above 0 for it.
  if (info.index < 0) {
    frame_(info.name);
    writeSimpleValue(*writer_, info.name, info.type, info.address, info.size);
  } else {
    // The "[i]" text lives in a temporary that ends with this statement, so the writer may use the
    // name only during the call.
    writeSimpleValue(*writer_, IndexName(info.index).text, info.type, info.address, info.size);
  }
  endFrame_();
}

void RecipeWriter::structureBegin(const char*, const char* name, int index) {
  if (index < 0) {
    frame_(name);
    writer_->beginStructure(name);
  } else {
    writer_->beginStructure(IndexName(index).text);
  }
}

void RecipeWriter::structureEnd() {
  // Closed in the reverse order of structureBegin(): first the structure, then the parameter
  // around it.
  writer_->endStructure();
  endFrame_();
}

void RecipeWriter::arrayBegin(const char*, const char* name, UDINT) {
  frame_(name);
  // An array is written as a structure under its own name, and its elements follow as members
  // named "[0]", "[1]" and so on, by their index.
  writer_->beginStructure(name);
}

void RecipeWriter::arrayEnd() {
  writer_->endStructure();
  endFrame_();
}

// ---- load ----

void PvWriter::report_(Status status) {
  Log::EventRef e = listener_.event(status);
  if (e) {
    e->attach(currentName_);
    e.send();
  }
}

Status PvWriter::findVariable_(const char* name, UDINT* address, IEC_TYPE* type, UDINT* length) {
  if (PvAccess::isAvailable()) return PvAccess::getPvInfo(name, address, type, length);
  UDINT a = 0, l = 0, t = 0;
  UINT d = 0;
  // The library's 16-bit error goes into the low half of a status word: 3332 gives 0xC0000D04.
  if (UINT p = PV_xgetadr(name, &a, &l)) return statusWord(0xC0000000u | p);
  // This call overwrites the length from the one before. The caller's outputs are set only after
  // both calls have succeeded.
  if (UINT p = PV_ninfo(name, &t, &l, &d)) return statusWord(0xC0000000u | p);
  *address = a;
  *type = static_cast<IEC_TYPE>(t);
  *length = l;
  return 0;
}

bool PvWriter::verifyTypeMatch_(int32_t fileType, IEC_TYPE type, UDINT length) {
  if (fileType == static_cast<int32_t>(type)) return true;
  return fileType == ZR_IEC_DINT && type == ZR_IEC_INVALID && length == 4;  // an enumeration
}

void PvWriter::visitValue(const char* name, const char* fileTypeName, IParameterValue& value) {
  currentName_ = name ? name : "";
  listener_.itemName = currentName_;
  UDINT address = 0, length = 0;
  IEC_TYPE type = ZR_IEC_INVALID;
  Status s = findVariable_(currentName_, &address, &type, &length);
  if (s.failed()) {
    // A variable that simply does not exist gets only the report below. Any other lookup failure
    // is first logged with its cause, directly and not through the listener, so it neither becomes
    // the kept status nor uses up the report limit.
    if (s.code() != 3332 && s.code() != ZR_PV_ERR_NOT_FOUND) {
      Log::EventRef e = Log::event(s, RecipeCode::ERR_PV_LOOKUP, "KsRecipe");
      if (e) {
        e->attach(currentName_);
        e.send();
      }
    }
    // A null reference keeps its own code; every other lookup failure reaches the listener as a
    // variable not found.
    report_(s == RecipeCode::ERR_NULL_REFERENCE ? RecipeCode::ERR_NULL_REFERENCE : RecipeCode::WRN_PV_NOT_FOUND);
  } else {
    const int32_t fileType = PvSystem::getTypeFromName(fileTypeName);
    if (fileType < 0) {
      Log::EventRef e = listener_.event(RecipeCode::WRN_UNKNOWN_TYPE);
      if (e) {
        e->attach(fileTypeName ? fileTypeName : "");
        e->attach(currentName_);
        e.send();
      }
    } else if (!verifyTypeMatch_(fileType, type, length)) {
      report_(RecipeCode::WRN_TYPE_MISMATCH);
    } else {
      // The file's type decides how the value is stored, not the variable's: an enumeration has
      // the invalid type, which has no rule in writeValue_(), and is stored as a DINT of 4 bytes.
      writeValue_(address, static_cast<UDINT>(fileType), length, value);
    }
  }
  // Cleared so that later statuses are not tied to this value.
  listener_.itemName.clear();
}

void PvWriter::writeValue_(UDINT address, UDINT type, UDINT length, IParameterValue& value) {
  auto signedIn = [&](long low, long high, UDINT width) {
    long v = 0;
    if (value.valueAsInt32(&v).failed()) return;
    // Checked before narrowing, since a cast would quietly change the value: 200 for a SINT is
    // above 127, so it is reported and the variable keeps its old value.
    if (v < low || v > high) return report_(RecipeCode::WRN_OUT_OF_RANGE);
    if (width == 1) { int8_t b = static_cast<int8_t>(v); store_.store(address, &b, 1); }
    else if (width == 2) { int16_t b = static_cast<int16_t>(v); store_.store(address, &b, 2); }
    else { int32_t b = static_cast<int32_t>(v); store_.store(address, &b, 4); }
  };
  auto unsignedIn = [&](unsigned long high, UDINT width) {
    unsigned long v = 0;
    // A value that cannot be converted leaves the variable untouched and is not reported from
    // here.
    if (value.valueAsUInt32(&v).failed()) return;
    if (v > high) return report_(RecipeCode::WRN_OUT_OF_RANGE);
    if (width == 1) { uint8_t b = static_cast<uint8_t>(v); store_.store(address, &b, 1); }
    else if (width == 2) { uint16_t b = static_cast<uint16_t>(v); store_.store(address, &b, 2); }
    else { uint32_t b = static_cast<uint32_t>(v); store_.store(address, &b, 4); }
  };
  switch (type) {
    case ZR_IEC_BOOL: {
      bool v = false;
      if (value.valueAsBoolean(&v).failed()) return;
      uint8_t b = v ? 1 : 0;
      store_.store(address, &b, 1);
      return;
    }
    case ZR_IEC_SINT: return signedIn(-128, 127, 1);
    case ZR_IEC_INT: return signedIn(-32768, 32767, 2);
    case ZR_IEC_DINT: case ZR_IEC_TIME: return signedIn(INT32_MIN, INT32_MAX, 4);
    case ZR_IEC_USINT: case ZR_IEC_BYTE: return unsignedIn(255, 1);
    case ZR_IEC_UINT: case ZR_IEC_WORD: return unsignedIn(65535, 2);
    case ZR_IEC_UDINT: case ZR_IEC_DATE_AND_TIME: case ZR_IEC_DATE: case ZR_IEC_TIME_OF_DAY: case ZR_IEC_DWORD:
      return unsignedIn(UINT32_MAX, 4);
    case ZR_IEC_REAL: {
      double v = 0;
      if (value.valueAsFloat(&v).failed()) return;
      // Infinities fail this test, while NaN is let through on purpose of the first condition. The
      // check precedes the cast because converting a double outside the float range is undefined.
      if (!std::isnan(v) && (v < -kRealMax || v > kRealMax)) return report_(RecipeCode::WRN_OUT_OF_RANGE);
      float f = static_cast<float>(v);
      store_.store(address, &f, 4);
      return;
    }
    case ZR_IEC_LREAL: {
      double v = 0;
      if (value.valueAsFloat(&v).failed()) return;
      // Every finite double fits, so only infinities are refused; NaN is stored as it is.
      if (std::isinf(v)) return report_(RecipeCode::WRN_OUT_OF_RANGE);
      store_.store(address, &v, 8);
      return;
    }
    case ZR_IEC_STRING: {
      const char* text = nullptr;
      if (value.valueAsString(&text).failed() || text == nullptr) return;
      const size_t n = std::strlen(text);
      // A length of 0 is tested first because length - 1 would wrap around to a huge number. One
      // byte is kept for the terminator: a field of 11 bytes takes at most 10.
      if (length == 0 || n > length - 1) return report_(RecipeCode::WRN_TEXT_TOO_LONG);
      // Stores the text with its zero byte; what lies behind it in the field stays as it was.
      store_.store(address, text, static_cast<UDINT>(n + 1));
      return;
    }
    case ZR_IEC_WSTRING: {
      const char* text = nullptr;
      if (value.valueAsString(&text).failed() || text == nullptr) return;
      const size_t n = std::strlen(text);
      // An early bound before any conversion: one UTF-16 unit comes from at most three UTF-8
      // bytes, so a field of 20 bytes, or 10 units, can never hold more than 30 bytes of text. The
      // exact test follows below.
      if (n > length * 3 / 2) return report_(RecipeCode::WRN_TEXT_TOO_LONG);
      // A recipe file is outside input: text that is not UTF-8 is refused, never guessed.
      if (!utf8::is_valid(text, text + n)) return report_(RecipeCode::WRN_TEXT_TOO_LONG);
      llvm::SmallVector<uint16_t, 128> wide;
      utf8::utf8to16(text, text + n, std::back_inserter(wide));
      // The terminator is added before the size test so that it counts: a field of 20 bytes takes
      // 9 units and the zero, while 10 units would need 22 bytes and are refused.
      wide.push_back(0);
      if (wide.size() * 2 > length) return report_(RecipeCode::WRN_TEXT_TOO_LONG);
      store_.store(address, wide.data(), static_cast<UDINT>(wide.size() * 2));
      return;
    }
    default:
      return;  // types without a rule store nothing
  }
}

void PvWriter::visitFailed(const char* text, long status) {
  // The read's own status goes in as the origin of a general warning, so the log keeps the cause.
  Log::EventRef e = listener_.event(status, RecipeCode::WRN_READ_FAILED);
  if (e) {
    e->attach(text ? text : "");
    e.send();
  }
}

}  // namespace KsRecipe
}  // namespace kest
