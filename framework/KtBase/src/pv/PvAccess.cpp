// Process-variable information by name: the walk over the parent levels, the
// evaluation of the first element that the extended information reports, and the
// older PV_xgetadr / PV_ninfo path.
#include "kest/pv/PvAccess.hpp"
#include <cstdlib>
#include <cstring>
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace {

using Internal::PveiDelegateProvider;

constexpr const char* kBlanks = " \t\n\v\f\r";

struct InfoRecord {
  unsigned long address = 0;
  IEC_TYPE type = ZR_IEC_INVALID;
  unsigned long length = 0;
  bool isEnum = false;
  long firstIndex = 0;
  Status status = 0;
};

bool infoCallback(PVELEM* element, void* context) {
  auto& rec = *static_cast<InfoRecord*>(context);
  llvm::SmallString<256> name;
  PvAccess::elementName(element, name);
  rec.address = PvAccess::elementAddress(element);
  if (rec.address == 0 && PveiDelegateProvider::isReferenceTo(element))
    rec.status = Code::PV_REFERENCE_NOT_SET;
  if (name.empty()) {
    rec.isEnum = PveiDelegateProvider::isEnum(element);
    rec.length = PveiDelegateProvider::getSize(element);
    rec.type = PvAccess::elementType(element);
  } else {
    rec.type = ZR_IEC_INVALID;
    rec.length = 0;
    llvm::StringRef n(name);
    size_t open = n.find('[');
    size_t close = open == llvm::StringRef::npos ? open : n.find(']', open);
    if (close != llvm::StringRef::npos) {
      long index = 0;
      if (!n.slice(open + 1, close).getAsInteger(10, index)) rec.firstIndex = index;
    }
  }
  return false;
}

struct ElementRecord {
  unsigned long address = 0;
  IEC_TYPE type = ZR_IEC_INVALID;
  unsigned long length = 0;
  Status status = 0;
};

// Goes on over the parts of a structure or an array; the variable itself ends it.
bool elementInfoCallback(PVELEM* element, void* context) {
  auto& rec = *static_cast<ElementRecord*>(context);
  rec.address = PvAccess::elementAddress(element);
  if (rec.address == 0 && PveiDelegateProvider::isReferenceTo(element)) {
    rec.status = Code::PV_REFERENCE_NOT_SET;
    return false;
  }
  llvm::SmallString<256> name;
  PvAccess::elementName(element, name);
  if (!name.empty()) {
    rec.type = ZR_IEC_INVALID;
    rec.length = 0;
    return true;
  }
  rec.length = PveiDelegateProvider::getSize(element);
  rec.type = PvAccess::elementType(element);
  return false;
}

}  // namespace

Status PvAccess::getPvInfo(const char* name, unsigned long* address, IEC_TYPE* type,
                           unsigned long* length, unsigned long* dimension, bool* isEnum,
                           long* firstIndex) {
  if (!name || !address || !type || !length || !dimension) return Code::NULL_POINTER;
  llvm::SmallString<256> trimmed(llvm::StringRef(name).trim(kBlanks));
  size_t cut = trimmed.str().find_last_of(".[");
  if (cut != llvm::StringRef::npos) {
    llvm::SmallString<256> parent(trimmed.str().take_front(cut));
    unsigned long a = 0, l = 0, d = 0;
    IEC_TYPE t = ZR_IEC_INVALID;
    Status s = getPvInfo(parent.c_str(), &a, &t, &l, &d, nullptr, nullptr);
    if (s != 0) return s;
  }
  if (isEnum) *isEnum = false;
  if (firstIndex) *firstIndex = 0;
  if (!PveiDelegateProvider::isAvailable())
    return Internal::PvAccessFallbackApi::getPvInfo(name, address, type, length, dimension);

  InfoRecord rec;
  if (!PveiDelegateProvider::iterateElements(trimmed.c_str(), &infoCallback, &rec))
    return Code::PV_NOT_FOUND;
  if (rec.status.failed()) return rec.status;
  *address = rec.address;
  *type = rec.type;
  *length = rec.length;
  if (isEnum) *isEnum = rec.isEnum;
  *dimension = 0;
  if (rec.type != ZR_IEC_INVALID || rec.length != 0) return 0;
  if (firstIndex) *firstIndex = rec.firstIndex;
  UDINT t = 0, l = 0;
  UINT d = 0;
  if (PV_ninfo(trimmed.c_str(), &t, &l, &d) != 0) return Code::PV_NOT_FOUND;
  *type = static_cast<IEC_TYPE>(t);
  *length = l;
  *dimension = d;
  return 0;
}

bool PvAccess::isAvailable() { return PveiDelegateProvider::isAvailable(); }

Status PvAccess::getElementInfo(const char* name, unsigned long* address, IEC_TYPE* type,
                                unsigned long* length) {
  if (!name || !address || !type || !length) return Code::NULL_POINTER;
  llvm::SmallString<256> trimmed(llvm::StringRef(name).trim(kBlanks));
  ElementRecord rec;
  if (!PveiDelegateProvider::iterateElements(trimmed.c_str(), &elementInfoCallback, &rec))
    return Code::PV_NOT_FOUND;
  if (rec.status.failed()) return rec.status;
  *address = rec.address;
  *type = rec.type;
  *length = rec.length;
  return 0;
}

void PvAccess::elementName(PVELEM* element, llvm::SmallVectorImpl<char>& name) {
  for (unsigned int size = 256; size <= 32768; size *= 2) {
    name.assign(size, '\0');
    if (PveiDelegateProvider::getName(element, name.data(), size)) {
      name.resize(std::strlen(name.data()));
      return;
    }
  }
  name.clear();
}

unsigned long PvAccess::elementAddress(PVELEM* element) {
  if (!PveiDelegateProvider::isReferenceTo(element)) return PveiDelegateProvider::getAddr(element);
  unsigned int offset = 0;
  unsigned long base = PveiDelegateProvider::getBaseAddrAndOffset(element, &offset);
  UDINT stored = 0;
  // A reference stored nowhere, or holding 0, is not set: nothing is read at 0.
  if (base != 0) std::memcpy(&stored, reinterpret_cast<const void*>(base), sizeof stored);
  return stored != 0 ? stored + offset : 0;
}

IEC_TYPE PvAccess::elementType(PVELEM* element) {
  IEC_TYPE type = PveiDelegateProvider::getType(element);
  if (type == ZR_IEC_INVALID) type = PveiDelegateProvider::getBaseType(element);
  if (type == ZR_IEC_INVALID && PveiDelegateProvider::isEnum(element)) type = ZR_IEC_DINT;
  return type;
}

namespace Internal {

Status PvAccessFallbackApi::getPvInfo(const char* name, unsigned long* address, IEC_TYPE* type,
                                      unsigned long* length, unsigned long* dimension) {
  if (!name || !address || !type || !length || !dimension) return Code::NULL_POINTER;
  llvm::SmallString<256> trimmed(llvm::StringRef(name).trim(kBlanks));
  UDINT a = 0, l = 0, t = 0;
  UINT d = 0;
  if (PV_xgetadr(trimmed.c_str(), &a, &l) != 0) return Code::PV_NOT_FOUND;
  if (PV_ninfo(trimmed.c_str(), &t, &l, &d) != 0) return Code::PV_NOT_FOUND;
  *address = a;
  *type = static_cast<IEC_TYPE>(t);
  *length = l;
  *dimension = d;
  return 0;
}

}  // namespace Internal
}  // namespace kest
