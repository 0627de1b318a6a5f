// Interface identifiers: a kind (service interfaces or registry interfaces) and a
// number unique to the interface. Every interface keeps its identifier in `id_`.
#pragma once
#include <cstdint>

namespace KV {

struct IfIdentifierType {
  uint32_t kind;
  uint32_t number;
};
static_assert(sizeof(IfIdentifierType) == 8, "two words");

constexpr bool operator==(const IfIdentifierType& a, const IfIdentifierType& b) {
  return a.kind == b.kind && a.number == b.number;
}
constexpr bool operator!=(const IfIdentifierType& a, const IfIdentifierType& b) { return !(a == b); }

constexpr uint32_t kServiceKind = 0x300001u;   // service interfaces; also the look-up kind of services
constexpr uint32_t kRegistryKind = 0x300002u;  // registry interfaces; the look-up kind of registries

}  // namespace KV
