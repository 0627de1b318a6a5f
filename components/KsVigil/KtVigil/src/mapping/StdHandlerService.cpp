// Mapping a session in the core under the context it came from.
#include "mapping/StdHandlerService.hpp"
#include <cstring>
#include "llvm/ADT/SmallString.h"

namespace kest {
namespace KsAlarm {

void StdHandlerService::mapSession(const char* context, AlarmSession& session) {
  const PropertySet& properties = session.properties();
  if (properties.disabled) return;
  if (context == nullptr) {
    session.setContextPath(llvm::StringRef());
    mapping_.invokeMappings(session, session.name(), properties.severity);
    return;
  }
  const llvm::StringRef path(context, std::strlen(context));
  session.setContextPath(path);
  llvm::SmallString<96> name(path);
  name.push_back('.');
  name.append(session.name());
  mapping_.invokeMappings(session, name.str(), properties.severity);
}

}  // namespace KsAlarm
}  // namespace kest
