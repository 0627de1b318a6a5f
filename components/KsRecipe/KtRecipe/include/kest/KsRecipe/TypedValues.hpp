// The two translators between process variables and recipe formats.
//
// RecipeWriter (a save) is the visitor of a walk: it frames each registered variable
// as one parameter, turns structures and arrays into groups (array elements named
// [i]) and reads each elementary value from memory with the width of its IEC type
// into the format's IParameterWriter. Types without a rule (OTHER, 64-bit integers,
// UNKNOWN, ...) are written as nothing.
//
// PvWriter (a load) is the visitor of a format's parameter reader: it finds the
// variable of each file value by name, checks type, range and length, and stores the
// value through an IValueStore (plain stores unless the caller stages them). A
// refused value leaves its variable unchanged and is reported through the listener.
#pragma once
#include <cstring>
#include "kest/KsRecipe/PvAccess/ParameterVisitor.hpp"
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "kest/KsRecipe/StatusListener.hpp"
#include "zr/pv.h"

namespace kest {
namespace KsRecipe {

// The value of a C type stored at an address of process-variable memory.
template <class T>
T valueAs(UDINT address) {
  T value;
  std::memcpy(&value, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof value);
  return value;
}

class RecipeWriter : public ParameterVisitorBase {
 public:
  RecipeWriter(StatusListener& listener, IParameterWriter* writer) : listener_(listener), writer_(writer) {}

  bool visitFailed(const char* name, Status status) override;
  void parameterFound(const ParameterInfo& info) override;
  void structureBegin(const char* fullName, const char* name, int index) override;
  void structureEnd() override;
  void arrayBegin(const char* fullName, const char* name, UDINT count) override;
  void arrayEnd() override;

  // The memory read and writer call of the type (nothing for types without a rule).
  static void writeSimpleValue(IParameterWriter& writer, const char* name, UDINT type, UDINT address, UDINT size);

 private:
  void frame_(const char* name);
  void endFrame_();

  StatusListener& listener_;
  IParameterWriter* writer_;
};

// Where PvWriter puts an accepted value: `size` bytes at `address`.
class IValueStore {
 public:
  virtual ~IValueStore() {}
  virtual void store(UDINT address, const void* data, UDINT size) = 0;
};

// Writes at once into process-variable memory.
class PlainValueStore : public IValueStore {
 public:
  void store(UDINT address, const void* data, UDINT size) override {
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), data, size);
  }
  static PlainValueStore& instance();
};

class PvWriter : public IRecipeVisitor {
 public:
  explicit PvWriter(StatusListener& listener, IValueStore& store = PlainValueStore::instance())
      : listener_(listener), store_(store) {}

  void visitValue(const char* name, const char* typeName, IParameterValue& value) override;
  void visitFailed(const char* text, long status) override;

 private:
  Status findVariable_(const char* name, UDINT* address, IEC_TYPE* type, UDINT* length);
  static bool verifyTypeMatch_(int32_t fileType, IEC_TYPE type, UDINT length);
  void writeValue_(UDINT address, UDINT type, UDINT length, IParameterValue& value);
  void report_(Status status);

  StatusListener& listener_;
  IValueStore& store_;
  const char* currentName_ = "";
};

}  // namespace KsRecipe
}  // namespace kest
