// The web server "kest.Server" as components see it: per registry, named methods that
// its clients call. The platform's server (platform/src/view/, requests and their JSON
// answers in zr/sim/view.h) is registered at boot; a view registers only where one is
// found. A server answers for both forms. A get method writes a data set (values, records of keyed entries,
// lists); a set method reads its named arguments and answers a status. The methods run
// in the web server's context.
//
// A value is a record of a type code and its payload: 2 a signed 32-bit integer, 3 an
// unsigned one, 6 a text (pointer and length; the text is copied at once). Texts given
// with setText may name localized texts and are formatted by the server for its client,
// with named arguments from the provider. Times are whole seconds since 1970 (UTC) and
// nanoseconds; the flag 1 marks a time of a pending alarm, 0 one of the history.
//
// Slot orders: IViewService after the IService operations: addGetMethod, addSetMethod,
// removeMethods.
#pragma once
#include <cstdint>
#include "kest/platform/IService.hpp"
#include "kest/platform/ITextService.hpp"

namespace kest {

class IRegistry;

namespace View {

struct Value {
  enum Type : uint32_t { SIGNED = 2, UNSIGNED = 3, TEXT = 6 };
  uint32_t type = 0;
  int32_t i = 0;
  uint32_t u = 0;
  const char* text = nullptr;
  uint32_t length = 0;

  static Value fromSigned(int32_t v) {
    Value r;
    r.type = SIGNED;
    r.i = v;
    return r;
  }
  static Value fromUnsigned(uint32_t v) {
    Value r;
    r.type = UNSIGNED;
    r.u = v;
    return r;
  }
  static Value fromText(const char* t, uint32_t n) {
    Value r;
    r.type = TEXT;
    r.text = t;
    r.length = n;
    return r;
  }
};

class IDataSet {
 public:
  virtual void beginList() = 0;
  virtual void endList() = 0;
  virtual void beginRecord() = 0;
  virtual void endRecord() = 0;
  // The entry of the key in the open record; the value operations apply to it.
  virtual IDataSet& member(const char* key) = 0;
  // On an entry: its value; on the data set itself: one more value of the answer.
  virtual void setValue(const Value& value) = 0;
  virtual void setText(const char* text) = 0;
  virtual void setText(const char* text, ITextArgumentProvider& arguments) = 0;
  virtual void setTime(uint32_t seconds, uint32_t nanoseconds, uint32_t flag) = 0;

 protected:
  ~IDataSet() {}
};

class IResult {
 public:
  virtual void begin() = 0;
  virtual void fail(int32_t status) = 0;
  virtual void end() = 0;

 protected:
  ~IResult() {}
};

class IDataGet {
 public:
  virtual void begin() = 0;
  // The named argument of the request; false (and `out` untouched) when there is none.
  virtual bool argument(const char* name, Value& out) = 0;

 protected:
  ~IDataGet() {}
};

// The argument's value when it is an integer (type 2 or 3), otherwise 0.
inline uint32_t integerArgument(IDataGet& input, const char* name) {
  Value v;
  if (!input.argument(name, v)) return 0;
  if (v.type == Value::SIGNED) return static_cast<uint32_t>(v.i);
  if (v.type == Value::UNSIGNED) return v.u;
  return 0;
}

class IGetMethod {
 public:
  virtual ~IGetMethod() {}
  virtual int32_t onRequest(IDataGet& input, IDataSet& output) = 0;
};

class ISetMethod {
 public:
  virtual ~ISetMethod() {}
  virtual int32_t onRequest(IDataGet& input, IResult& result) = 0;
};

}  // namespace View

class IViewService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x472FA4C2u};
  virtual int32_t addGetMethod(IRegistry* registry, const char* name, View::IGetMethod* method, uint32_t flags) = 0;
  virtual int32_t addSetMethod(IRegistry* registry, const char* name, View::ISetMethod* method) = 0;
  virtual int32_t removeMethods(IRegistry* registry) = 0;
};

// The earlier interface of the same service.
class IViewServiceV1 : public IViewService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x472FA4C1u};
};

}  // namespace kest
