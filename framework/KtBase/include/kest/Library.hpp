// Loading and unloading a component library. The loader calls the library's init
// entry and exit entry with a phase; each library's entries call KsLibrary::init
// (phase, name, setup callback) and KsLibrary::exit (phase, exit callback) and return
// 0. In between, the library service represents the library in the communication
// service; the version is reported to "kest.Kitfold" at load, the unloading at exit,
// and the module's exit list destroys the library's static objects.
//
// The library information record (name, version, package and properties) is written
// by a generated static initialiser through Internal::registerLibraryInfo.
#pragma once
#include <cstdint>
#include "kest/platform/IComService.hpp"
#include "kest/platform/IService.hpp"
#include "kest/Service.hpp"
#include "kest/Status.hpp"

namespace kest {

namespace Internal {
// One entry of the information record's string table: the byte offset from the entry
// itself to its NUL-terminated text, and the text's length (0: the empty text).
struct StringArrayData {
  uint32_t offset;
  uint32_t length;
};
static_assert(sizeof(StringArrayData) == 8, "two words per string");

// Word record: 0 revision (200), 1 package name, 2 package version, 3 library name,
// 4 library version (string indexes), 5 number of properties, 6 word index of the
// property table (two string indexes per property: name, value).
constexpr uint32_t kLibraryInfoRevision = 200;

void registerLibraryInfo(const StringArrayData* strings, const uint32_t* words);

// A library's record built from its texts and registered at construction (a static
// object of the library): the empty text, package name, package version, library name,
// library version, then the two properties' names and values.
class LibraryInfoRecord {
 public:
  static constexpr uint32_t kTexts = 9;
  explicit LibraryInfoRecord(const char* const (&texts)[kTexts]);
  LibraryInfoRecord(const LibraryInfoRecord&) = delete;
  LibraryInfoRecord& operator=(const LibraryInfoRecord&) = delete;

 private:
  StringArrayData entries_[kTexts];
  uint32_t words_[11];
  char texts_[512];
};
}  // namespace Internal

class KsLibraryInfo;

class KsLibraryProperty {
 public:
  KsLibraryProperty(const KsLibraryInfo* info, uint32_t index) : info_(info), index_(index) {}
  const char* name() const;
  const char* value() const;

 private:
  const KsLibraryInfo* info_;
  uint32_t index_;
};

// Read-only view over the two tables. Missing tables give empty texts and 0; a
// revision other than 200 gives the same and logs 0xC09003FB once per record.
class KsLibraryInfo {
 public:
  KsLibraryInfo(const Internal::StringArrayData* strings, const uint32_t* words)
      : strings_(strings), words_(words) {}

  const char* name() const { return text_(3); }
  const char* version() const { return text_(4); }
  const char* tpName() const { return text_(1); }
  const char* tpVersion() const { return text_(2); }
  uint32_t propertyCount() const { return valid_() ? words_[5] : 0; }
  KsLibraryProperty property(uint32_t n) const { return KsLibraryProperty(this, n); }

 private:
  friend class KsLibraryProperty;
  bool valid_() const;
  const char* text_(uint32_t word) const;
  const char* string_(uint32_t index) const;
  const char* propertyText_(uint32_t n, uint32_t which) const;

  const Internal::StringArrayData* strings_;
  const uint32_t* words_;
  mutable bool revisionLogged_ = false;
};

using SetupFunction = void (*)(IComService* com, ILibraryService* library);
using ExitFunction = bool (*)(IComService* com);

class KsLibrary {
 public:
  static Status init(long phase, const char* name, SetupFunction setup);
  static Status init(long phase, const char* name) { return init(phase, name, nullptr); }
  static Status exit(long phase, ExitFunction exitFn);
  static Status exit(long phase) { return exit(phase, nullptr); }

  static ILibraryService* getHandle();
  static const KsLibraryInfo* getInfo();
  // The name given to init, else the record's library name, else "kest.Library".
  static const char* getName();
  static int32_t incrementReferenceCount();
  static int32_t decrementReferenceCount();
  static Status initFaceplate(long phase, const char* a, const char* b);
};

namespace Internal {
// The handler for an uncaught exception: platform fatal error 9130 with the library's
// name and the exception's type. The library installs it where the platform lets it
// (on the host a test or the runner does).
[[noreturn]] void terminateHandler();
}  // namespace Internal

}  // namespace kest
