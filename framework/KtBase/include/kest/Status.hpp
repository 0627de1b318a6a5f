// The status word that every operation of the component family reports:
// severity in bits 30-31, facility in bits 16-27, code in bits 0-15.
// Warnings and errors are negative; a block shows Error only for severity 3.
#pragma once
#include <cstdint>

namespace kest {

class Status {
 public:
  constexpr Status() = default;
  constexpr Status(int32_t word) : word_(word) {}  // NOLINT: a status is its word
  constexpr operator int32_t() const { return word_; }
  constexpr int32_t word() const { return word_; }

  constexpr uint32_t severity() const { return static_cast<uint32_t>(word_) >> 30; }
  constexpr uint32_t facility() const { return (static_cast<uint32_t>(word_) >> 16) & 0x0FFFu; }
  constexpr uint32_t code() const { return static_cast<uint32_t>(word_) & 0xFFFFu; }
  constexpr bool isError() const { return severity() == 3; }
  constexpr bool failed() const { return word_ < 0; }

  // Name of the facility (bits 16-27): "ZRCORE" ... "KEST_INDUSTRY", else "UNKNOWN".
  const char* facilityByName() const;
  // Name of the severity (bits 30-31): "Success", "Information", "Warning", "Error".
  const char* severityByName() const;

 private:
  int32_t word_ = 0;
};

constexpr int32_t statusWord(uint32_t u) { return static_cast<int32_t>(u); }

// Codes that every component's function blocks share (facility 145).
namespace Code {
constexpr int32_t OK = 0;
constexpr int32_t ERR_ACTIVATION = statusWord(0xC0910001u);
constexpr int32_t ERR_KSLINK_NULL = statusWord(0xC0910002u);
constexpr int32_t ERR_KSLINK_INVALID = statusWord(0xC0910003u);
constexpr int32_t ERR_KSLINK_CHANGED = statusWord(0xC0910004u);
constexpr int32_t ERR_KSLINK_CORRUPT = statusWord(0xC0910005u);
constexpr int32_t ERR_KSLINK_IN_USE = statusWord(0xC0910006u);
constexpr int32_t ERR_PAR_NULL = statusWord(0xC0910007u);
constexpr int32_t ERR_CONFIG_NULL = statusWord(0xC0910008u);
constexpr int32_t ERR_CONFIG_NO_PV = statusWord(0xC0910009u);
constexpr int32_t ERR_CONFIG_LOAD = statusWord(0xC091000Au);
constexpr int32_t WRN_CONFIG_LOAD = statusWord(0x8091000Bu);
constexpr int32_t ERR_CONFIG_SAVE = statusWord(0xC091000Cu);
constexpr int32_t ERR_CONFIG_INVALID = statusWord(0xC091000Du);

// Internal codes of the framework (facility 144).
constexpr int32_t DEBUG_TEXT = statusWord(0x409003E7u);
constexpr int32_t COM_NOT_AVAILABLE = statusWord(0xC09003E8u);
constexpr int32_t SERVICE_NOT_FOUND = statusWord(0xC09003E9u);
constexpr int32_t INVALID_STATE = statusWord(0xC09003EBu);
constexpr int32_t FILE_NOT_OPEN = statusWord(0xC09003ECu);
constexpr int32_t NULL_POINTER = statusWord(0xC09003EDu);
constexpr int32_t NULL_ARGUMENT = statusWord(0xC09003EFu);
constexpr int32_t REGISTRY_CREATE = statusWord(0xC09003F1u);
constexpr int32_t FACEPLATE_CONNECT = statusWord(0xC09003F2u);
constexpr int32_t REGISTER_FAILED = statusWord(0xC09003F3u);
constexpr int32_t UNREGISTER_FAILED = statusWord(0xC09003F4u);
constexpr int32_t FACEPLATE_DISCONNECT = statusWord(0xC09003F5u);
constexpr int32_t CONFIG_CREATE = statusWord(0xC09003F6u);
constexpr int32_t CHILD_NAME_IN_USE = statusWord(0xC09003F7u);
constexpr int32_t PV_NAME_NOT_FOUND = statusWord(0xC09003F9u);
constexpr int32_t FACEPLATE_INIT_REFUSED = statusWord(0xC09003FAu);
constexpr int32_t LIBRARY_INFO_REVISION = statusWord(0xC09003FBu);
constexpr int32_t PV_NOT_FOUND = statusWord(0xC0900400u);
constexpr int32_t PV_REFERENCE_NOT_SET = statusWord(0xC0900401u);

// Special values of posted jobs and asynchronous results.
constexpr int32_t JOB_PENDING = statusWord(0x4000FFFFu);  // not finished, call again
constexpr int32_t ASYNC_ABORTED = statusWord(0x80000007u);
}  // namespace Code

}  // namespace kest
