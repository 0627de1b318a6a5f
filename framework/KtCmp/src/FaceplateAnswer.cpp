// The shared pieces of the blocks' faceplate answers: type descriptions and the query
// dispatch.
#include "kest/FaceplateAnswer.hpp"
#include <cstdio>
#include <cstring>
#include "kest/ComLookup.hpp"

namespace kest {
namespace Faceplate {

void structure(IFaceplateService& fp, IDataWriter& w, const char* name, std::initializer_list<Field> fields) {
  Node n(w, "Element", name, "struc");
  for (const Field& f : fields) fp.writeField(w, f.name, f.type, f.fallback, "");
}

void enumeration(IFaceplateService& fp, IDataWriter& w, const char* name, std::initializer_list<Enumerator> values) {
  Node n(w, "Element", name, "enum");
  for (const Enumerator& e : values) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", e.value);
    fp.writeEnumerator(w, e.name, text, "");
  }
}

void members(IFaceplateService& fp, IDataWriter& w, const char* id, std::initializer_list<Member> list) {
  Node g(w, "Group", id);
  for (const Member& m : list) fp.writeMember(w, m.name, m.type, m.kind, m.flag, "");
}

void answer(IComService* com, IDataWriter& w, IDataReader& query, uint32_t instance, DescriptionWriter init,
            ValueWriter cyclic) {
  if (com == nullptr) return;
  Tavik::Pointer<IFaceplateService> fp = Internal::findComService<IFaceplateService>(com, "kest.Faceplate");
  if (!fp) return;
  if (!query.exists()) {
    fp->writeError(w, "Query missing", "n/a");
    return;
  }
  const char* q = query.attribute("Value", "");
  if (q == nullptr) q = "";
  if (std::strcmp(q, "FBcyclic") == 0) cyclic(*fp, w, instance);
  else if (std::strcmp(q, "FBinit") == 0) init(*fp, w);
  else fp->writeError(w, "Unknown Query", q);
}

}  // namespace Faceplate
}  // namespace kest
