// A component library for the runner tests whose one call lets an exception escape, as
// a faulty component would: the runner's terminate handler must turn it into the
// platform's fatal error with the exception type's name.
#include "kest/Library.hpp"
#include "kv/Exception.hpp"
#include "zr/loader.h"

namespace {
long throwInit(long phase) {
  kest::KsLibrary::init(phase, "KsThrow");
  return 0;
}
long throwExit(long phase) {
  kest::KsLibrary::exit(phase);
  return 0;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) void KsThrowCall() {
  KV::RuntimeException::Throw(0x0C0DE, "a component that throws");
}

ZR_MODULE_DEFINE("KsThrow", nullptr, throwInit, throwExit, 1, 0);
