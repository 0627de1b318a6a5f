// The tables from which the faceplate replies are written: a description of each IEC
// type of the library (its members with their types, defaults and places in memory,
// or its enumerators) and of each block's inputs and outputs. The interface reply
// ("FBinit") reads only the tables; the value reply ("FBcyclic") walks the instance
// through them. Members that the description leaves out are not in the tables.
#pragma once
#include <cstddef>
#include <cstdint>
#include "kest/platform/IDataWriter.hpp"
#include "kest/platform/IFaceplateService.hpp"

namespace kest {
namespace Warden {
namespace Faceplate {

enum class Kind : uint8_t { BOOL, USINT, UINT, UDINT, DINT, REAL, TIME, DATE_AND_TIME, STRING, WSTRING, ENUM, STRUCT };

struct TypeDesc;

struct Member {
  const char* name;
  Kind kind;
  const TypeDesc* type;  // ENUM and STRUCT
  size_t offset;         // in the structure (or the instance)
  uint32_t count;        // array elements; 0: not an array
  uint32_t length;       // STRING and WSTRING characters (without the terminating zero)
  const char* fallback;  // default text ("" none)
  bool password;         // written as "*****"
};

struct Enumerator {
  const char* name;
  int32_t value;
};

struct TypeDesc {
  const char* name;
  size_t size;  // of a structure in memory
  const Member* members;
  size_t memberCount;
  const Enumerator* enumerators;
  size_t enumeratorCount;
  bool isEnum() const { return enumerators != nullptr; }
};

// A block's input or output.
struct BlockMember {
  Member m;
  const char* category;  // "par", "cmd" or "cyc"
  uint32_t flag;
  bool input;
  bool byAddress;        // the instance holds the address
  int structNumber;      // among the structure inputs (struc_N), -1 for others
  const char* nullText;  // the detail when a held address is 0
};

struct BlockDesc {
  const char* name;
  const BlockMember* members;
  size_t memberCount;
  const TypeDesc* const* types;  // the type elements of "FBinit", in order
  size_t typeCount;
  const char* arrayOutput;       // the array output described after its element type, or null
};

// The replies.
void writeInit(IFaceplateService& fp, IDataWriter& w, const BlockDesc& block);
void writeCyclic(IFaceplateService& fp, IDataWriter& w, const BlockDesc& block, uint32_t address);
// The dispatcher of a block's requests.
void dispatch(const BlockDesc& block, IDataWriter& answer, IDataReader& query, uint32_t argument,
              void (*init)(const Tavik::Pointer<IFaceplateService>&, IDataWriter&),
              void (*cyclic)(const Tavik::Pointer<IFaceplateService>&, IDataWriter&, uint32_t));

}  // namespace Faceplate
}  // namespace Warden
}  // namespace kest
