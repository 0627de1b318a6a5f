// The faceplate service "kest.Faceplate": web screens reach a block instance through
// the request handler connected under the component's instance name. Slot order: the
// IService operations, then initLibrary, connect, disconnect, and the writers with
// which a handler describes a block's interface and values into an answer.
// Negative statuses mean refused (faults "faceplate.initLibrary", "faceplate.connect",
// "faceplate.disconnect"; ZR_COM_ERR_REFUSED also when the host has no memory left, and
// then the call changed nothing).
#pragma once
#include "kest/platform/IDataWriter.hpp"
#include "kest/platform/IService.hpp"

namespace kest {

// The request handler of a block: (request reader (unused), answer writer, query
// reader, the argument given to connect: the block instance's address).
using FaceplateHandler = void (*)(IDataReader* request, IDataWriter& answer, IDataReader& query,
                                  uint32_t argument);

class IFaceplateService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x27A81A74u};

  virtual int32_t initLibrary(const char* a, const char* b) = 0;
  virtual int32_t connect(const char* instanceName, FaceplateHandler handler, uint32_t argument) = 0;
  virtual int32_t disconnect(const char* instanceName) = 0;
  virtual int32_t writeMember(IDataWriter& w, const char* name, const char* type, const char* kind,
                              uint32_t flag, const char* text) = 0;
  virtual int32_t writeField(IDataWriter& w, const char* name, const char* type, const char* fallback,
                             const char* text) = 0;
  virtual int32_t writeEnumerator(IDataWriter& w, const char* name, const char* value, const char* text) = 0;
  virtual int32_t writeError(IDataWriter& w, const char* text, const char* detail) = 0;
  virtual int32_t writeText(IDataWriter& w, const char* name, const char* value) = 0;
  virtual int32_t writeInt(IDataWriter& w, const char* name, int32_t value) = 0;
  virtual int32_t writeUint(IDataWriter& w, const char* name, uint32_t value) = 0;
  virtual int32_t writeReal(IDataWriter& w, const char* name, double value) = 0;
  virtual int32_t writeBool(IDataWriter& w, const char* name, bool value) = 0;
  virtual int32_t writeAbsent(IDataWriter& w, const char* name) = 0;
};

}  // namespace kest
