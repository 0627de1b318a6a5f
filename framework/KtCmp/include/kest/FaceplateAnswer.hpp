// Writing a block's faceplate answer: the elements and groups of the data writer as
// scopes, the description of a structure or an enumeration ("FBinit"), and the
// handler's dispatch of a query to the block's description writer ("FBinit") or value
// writer ("FBcyclic"), with the error entries for a missing or unknown query. The
// handler runs in the faceplate service's context and only reads the instance.
#pragma once
#include <cstdint>
#include <initializer_list>
#include "kest/platform/IComService.hpp"
#include "kest/platform/IDataWriter.hpp"
#include "kest/platform/IFaceplateService.hpp"

namespace kest {
namespace Faceplate {

// One element of the answer ("Element" or "Group") with its "ID" and optional "DT",
// ended when the scope ends.
class Node {
 public:
  Node(IDataWriter& w, const char* kind, const char* id, const char* dt = nullptr) : w_(w) {
    w_.beginElement(kind);
    w_.addAttribute("ID", id);
    if (dt != nullptr) w_.addAttribute("DT", dt);
  }
  ~Node() { w_.endElement(); }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

 private:
  IDataWriter& w_;
};

struct Field {
  const char* name;
  const char* type;
  const char* fallback;
};
struct Enumerator {
  const char* name;
  long value;
};
struct Member {
  const char* name;
  const char* type;
  const char* kind;  // "par" or "cmd"
  uint32_t flag;
};

// An element "struc" with one field record per member, in order.
void structure(IFaceplateService& fp, IDataWriter& w, const char* name, std::initializer_list<Field> fields);
// An element "enum" with one enumerator record per value (decimal text), in order.
void enumeration(IFaceplateService& fp, IDataWriter& w, const char* name, std::initializer_list<Enumerator> values);
// The group `id` ("In" or "Out") with one member record per member, in order.
void members(IFaceplateService& fp, IDataWriter& w, const char* id, std::initializer_list<Member> list);

using DescriptionWriter = void (*)(IFaceplateService& fp, IDataWriter& w);
using ValueWriter = void (*)(IFaceplateService& fp, IDataWriter& w, uint32_t instance);

// The handler's work: nothing without `com` or "kest.Faceplate"; "Query missing"/"n/a"
// without a query; the query's "Value" "FBcyclic" or "FBinit" to its writer; any other
// value "Unknown Query" with the value as detail.
void answer(IComService* com, IDataWriter& w, IDataReader& query, uint32_t instance, DescriptionWriter init,
            ValueWriter cyclic);

}  // namespace Faceplate
}  // namespace kest
