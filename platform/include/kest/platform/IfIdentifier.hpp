// Interface identifiers: a kind (service interfaces or registry interfaces) and a
// number. Every interface keeps its identifier in `id_`. The numbers are fixed, since
// components of different libraries find each other's services by them; a number is
// unique to its interface except where two interfaces share one (the text and the
// transfer service): each of those also keeps the name of the service that offers it
// in `serviceName_`, and a cast to it takes only a service of that instance name.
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
