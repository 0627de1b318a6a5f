// The faceplate replies of every block, written from the tables of FaceplateModel.hpp:
// the interface description ("FBinit") and the values of one instance ("FBcyclic").
// The value reply reads the instance as it is, without a lock and without a copy, and
// converts every WSTRING into one text buffer with room for 50 bytes, which moves to
// the heap only for a longer text.
#include "FaceplateModel.hpp"
#include <cstdio>
#include <cstring>
#include "KsWardenInternal.hpp"
#include "WideText.hpp"
#include "llvm/ADT/SmallString.h"

namespace kest {
namespace Warden {
namespace Faceplate {

namespace {

using Text = llvm::SmallString<50>;

class Node {
 public:
  Node(IDataWriter& w, const char* tag, const char* id, const char* dt = nullptr) : w_(w) {
    w_.beginElement(tag);
    w_.addAttribute("ID", id);
    if (dt != nullptr) w_.addAttribute("DT", dt);
  }
  ~Node() { w_.endElement(); }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

 private:
  IDataWriter& w_;
};

const char* elementaryName(Kind k) {
  switch (k) {
    case Kind::BOOL: return "BOOL";
    case Kind::USINT: return "USINT";
    case Kind::UINT: return "UINT";
    case Kind::UDINT: return "UDINT";
    case Kind::DINT: return "DINT";
    case Kind::REAL: return "REAL";
    case Kind::TIME: return "TIME";
    case Kind::DATE_AND_TIME: return "DATE_AND_TIME";
    case Kind::STRING: return "STRING";
    case Kind::WSTRING: return "WSTRING";
    default: return "";
  }
}

const char* typeText(const Member& m, char (&buf)[80]) {
  const char* base = (m.kind == Kind::ENUM || m.kind == Kind::STRUCT) ? m.type->name : elementaryName(m.kind);
  if (m.count == 0) return base;
  std::snprintf(buf, sizeof buf, "%s[0..%u]", base, m.count - 1);
  return buf;
}

size_t elementSize(const Member& m) {
  switch (m.kind) {
    case Kind::BOOL:
    case Kind::USINT: return 1;
    case Kind::UINT: return 2;
    case Kind::STRING: return m.length + 1;
    case Kind::WSTRING: return 2 * (size_t(m.length) + 1);
    case Kind::STRUCT: return m.type->size;
    default: return 4;
  }
}

template <class T>
T load(const char* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// The group identifier: prefix ("struc_N->" or "pFB->"), then the dotted path.
const char* groupId(char (&buf)[160], const char* prefix, const char* path, const char* name) {
  if (*path == '\0')
    std::snprintf(buf, sizeof buf, "%s%s", prefix, name);
  else
    std::snprintf(buf, sizeof buf, "%s%s.%s", prefix, path, name);
  return buf;
}

class CyclicWriter {
 public:
  CyclicWriter(IFaceplateService& fp, IDataWriter& w) : fp_(fp), w_(w) {}

  void scalar(const Member& m, const char* at, const char* name) {
    switch (m.kind) {
      case Kind::BOOL: fp_.writeBool(w_, name, load<uint8_t>(at) != 0); break;
      case Kind::USINT: fp_.writeUint(w_, name, load<uint8_t>(at)); break;
      case Kind::UINT: fp_.writeUint(w_, name, load<uint16_t>(at)); break;
      case Kind::UDINT:
      case Kind::DATE_AND_TIME: fp_.writeUint(w_, name, load<uint32_t>(at)); break;
      case Kind::DINT:
      case Kind::TIME:
      case Kind::ENUM: fp_.writeInt(w_, name, load<int32_t>(at)); break;
      case Kind::REAL: fp_.writeReal(w_, name, static_cast<double>(load<float>(at))); break;
      case Kind::STRING: string(at, m.length, name); break;
      case Kind::WSTRING:
        if (m.password)
          fp_.writeText(w_, name, "*****");
        else
          wide(reinterpret_cast<const WCHAR_T*>(at), size_t(m.length) + 1, name);
        break;
      case Kind::STRUCT: break;
    }
  }

  // A WSTRING through an address (or none).
  void wide(const WCHAR_T* text, size_t maxUnits, const char* name) {
    text_.clear();
    appendUtf8(text, maxUnits, text_);
    fp_.writeText(w_, name, text_.c_str());
  }

  void structure(const TypeDesc& t, const char* at, const char* prefix, const char* path) {
    for (size_t i = 0; i < t.memberCount; ++i) {
      const Member& m = t.members[i];
      const char* p = at + m.offset;
      char id[160];
      if (m.count > 0) {
        Node g(w_, "Group", groupId(id, prefix, path, m.name));
        array(m, p, prefix, id);
      } else if (m.kind == Kind::STRUCT) {
        Node g(w_, "Group", groupId(id, prefix, path, m.name));
        char sub[160];
        groupId(sub, "", path, m.name);
        structure(*m.type, p, prefix, sub);
      } else {
        scalar(m, p, m.name);
      }
    }
  }

  // The elements of an array, one value each (a structure element as a group).
  void array(const Member& m, const char* at, const char* prefix, const char* id) {
    const size_t step = elementSize(m);
    for (uint32_t k = 0; k < m.count; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "[%u]", k);
      if (m.kind == Kind::STRUCT) {
        char sub[160];
        std::snprintf(sub, sizeof sub, "%s[%u]", id, k);
        Node g(w_, "Group", sub);
        structure(*m.type, at + k * step, prefix, sub + std::strlen(prefix));
      } else {
        scalar(m, at + k * step, name);
      }
    }
  }

 private:
  void string(const char* at, uint32_t length, const char* name) {
    if (std::memchr(at, '\0', size_t(length) + 1) != nullptr) {
      fp_.writeText(w_, name, at);
      return;
    }
    text_.clear();
    text_.append(at, at + length);
    fp_.writeText(w_, name, text_.c_str());
  }

  IFaceplateService& fp_;
  IDataWriter& w_;
  Text text_;
};

bool isComposite(const Member& m) { return m.count > 0 || m.kind == Kind::STRUCT; }

void describeType(IFaceplateService& fp, IDataWriter& w, const TypeDesc& t) {
  if (t.isEnum()) {
    Node e(w, "Element", t.name, "enum");
    for (size_t i = 0; i < t.enumeratorCount; ++i) {
      char value[16];
      std::snprintf(value, sizeof value, "%ld", static_cast<long>(t.enumerators[i].value));
      fp.writeEnumerator(w, t.enumerators[i].name, value, "");
    }
    return;
  }
  Node e(w, "Element", t.name, "struc");
  for (size_t i = 0; i < t.memberCount; ++i) {
    char buf[80];
    fp.writeField(w, t.members[i].name, typeText(t.members[i], buf), t.members[i].fallback, "");
  }
}

}  // namespace

void writeInit(IFaceplateService& fp, IDataWriter& w, const BlockDesc& block) {
  {
    Node fb(w, "Element", block.name, "FB");
    for (int input = 1; input >= 0; --input) {
      Node g(w, "Group", input ? "In" : "Out");
      for (size_t i = 0; i < block.memberCount; ++i) {
        const BlockMember& b = block.members[i];
        if (b.input != (input == 1)) continue;
        char buf[80];
        fp.writeMember(w, b.m.name, typeText(b.m, buf), b.category, b.flag, "");
      }
    }
  }
  const BlockMember* array = nullptr;
  for (size_t i = 0; i < block.memberCount && block.arrayOutput != nullptr; ++i)
    if (std::strcmp(block.members[i].m.name, block.arrayOutput) == 0) array = &block.members[i];
  for (size_t i = 0; i < block.typeCount; ++i) {
    describeType(fp, w, *block.types[i]);
    if (array != nullptr && array->m.type == block.types[i]) {
      char buf[80];
      Node e(w, "Element", typeText(array->m, buf), "struc");
      for (uint32_t k = 0; k < array->m.count; ++k) {
        char name[48];
        std::snprintf(name, sizeof name, "%s[%u]", array->m.name, k);
        fp.writeField(w, name, array->m.type->name, "", "");
      }
    }
  }
}

void writeCyclic(IFaceplateService& fp, IDataWriter& w, const BlockDesc& block, uint32_t address) {
  if (address == 0) {
    fp.writeError(w, "Invalid Pointer", "Functionblock Instance Pointer is 0");
    return;
  }
  const char* base = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
  CyclicWriter out(fp, w);
  {
    Node e(w, "Element", block.name);
    for (int input = 1; input >= 0; --input) {
      Node g(w, "Group", input ? "In" : "Out");
      for (size_t i = 0; i < block.memberCount; ++i) {
        const BlockMember& b = block.members[i];
        if (b.input != (input == 1)) continue;
        if (isComposite(b.m)) {
          fp.writeText(w, b.m.name, "");
        } else if (b.m.password) {
          fp.writeText(w, b.m.name, "*****");
        } else if (b.byAddress) {
          const auto* text = reinterpret_cast<const WCHAR_T*>(
              static_cast<uintptr_t>(load<uint32_t>(base + b.m.offset)));
          out.wide(text, kInputUnits, b.m.name);
        } else {
          out.scalar(b.m, base + b.m.offset, b.m.name);
        }
      }
    }
  }
  for (int input = 1; input >= 0; --input) {
    for (size_t i = 0; i < block.memberCount; ++i) {
      const BlockMember& b = block.members[i];
      if (b.input != (input == 1) || !isComposite(b.m)) continue;
      char buf[80];
      Node e(w, "Element", b.m.name, typeText(b.m, buf));
      const char* at = base + b.m.offset;
      if (b.byAddress) {
        at = reinterpret_cast<const char*>(static_cast<uintptr_t>(load<uint32_t>(at)));
        if (at == nullptr) {
          fp.writeError(w, "Invalid Pointer", b.nullText);
          continue;
        }
      }
      if (b.m.count > 0) {
        out.array(b.m, at, "pFB->", b.m.name);
      } else if (b.byAddress || b.structNumber >= 0) {
        char prefix[24];
        if (b.byAddress)
          std::snprintf(prefix, sizeof prefix, "struc_%d->", b.structNumber);
        else
          std::snprintf(prefix, sizeof prefix, "pFB->");
        out.structure(*b.m.type, at, prefix, b.byAddress ? "" : b.m.name);
      } else {
        out.structure(*b.m.type, at, "pFB->", b.m.name);
      }
    }
  }
}

void dispatch(const BlockDesc& block, IDataWriter& answer, IDataReader& query, uint32_t argument,
              void (*init)(const Tavik::Pointer<IFaceplateService>&, IDataWriter&),
              void (*cyclic)(const Tavik::Pointer<IFaceplateService>&, IDataWriter&, uint32_t)) {
  (void)block;
  Tavik::Pointer<IComService> c = serviceCast<IComService>(KsComHandle());
  if (!c) return;
  Tavik::Pointer<IFaceplateService> fp = Internal::findComService<IFaceplateService>(c.get(), "kest.Faceplate");
  if (!fp) return;
  if (!query.exists()) {
    fp->writeError(answer, "Query missing", "n/a");
    return;
  }
  const char* q = query.attribute("Value", "");
  if (q == nullptr) q = "";
  if (std::strcmp(q, "FBcyclic") == 0) {
    Tavik::Pointer<IFaceplateService> held(fp);
    cyclic(held, answer, argument);
  } else if (std::strcmp(q, "FBinit") == 0) {
    Tavik::Pointer<IFaceplateService> held(fp);
    init(held, answer);
  } else {
    fp->writeError(answer, "Unknown Query", q);
  }
}

}  // namespace Faceplate
}  // namespace Warden
}  // namespace kest
