// Status codes of the recipe engine. Public codes (facility 146) are what the recipe
// blocks show; the engine's own log events use facility 144 (warnings 0x80900898 ..
// 0x809008BC, errors 0xC09008A0 .. 0xC09008BB).
#pragma once
#include "kest/Status.hpp"

namespace kest {
namespace KsRecipe {
namespace RecipeCode {

// Public codes.
constexpr int32_t ERR_SAVE_DATA = statusWord(0xC0928001u);
constexpr int32_t ERR_INVALID_FILE_DEV = statusWord(0xC0928003u);
constexpr int32_t ERR_INVALID_FILE_NAME = statusWord(0xC0928004u);  // also: a name leaving the device's folder
constexpr int32_t ERR_CMD_IN_PROGRESS = statusWord(0xC0928005u);
constexpr int32_t ERR_LOAD_DATA = statusWord(0xC0928002u);
constexpr int32_t WRN_SAVE_WITH_WARN = statusWord(0x80928006u);
constexpr int32_t WRN_LOAD_WITH_WARN = statusWord(0x80928007u);
constexpr int32_t ERR_SAVE_WITH_ERRORS = statusWord(0xC0928008u);
constexpr int32_t ERR_LOAD_WITH_ERRORS = statusWord(0xC0928009u);
constexpr int32_t ERR_INVALID_PV_NAME = statusWord(0xC092800Eu);
constexpr int32_t WRN_NO_PV_REGISTERED = statusWord(0x80928012u);
constexpr int32_t ERR_SYNC_SAVE_ACTIVE = statusWord(0xC0928013u);
constexpr int32_t WRN_EMPTY_RECIPE = statusWord(0x80928015u);
constexpr int32_t WRN_NO_PV_FOUND = statusWord(0x80928018u);

// The engine's own events.
constexpr int32_t WRN_NO_CONFIRMATION = statusWord(0x80900898u);  // the block needs no confirmation
constexpr int32_t WRN_MIXED_CONFIRMATION = statusWord(0x80900899u);  // some blocks confirm a save, some need not
constexpr int32_t ERR_PV_LOOKUP = statusWord(0xC09008A0u);        // the platform refused a name
constexpr int32_t WRN_PV_NOT_FOUND = statusWord(0x809008A1u);     // no such variable (or not this parameter's)
constexpr int32_t WRN_UNKNOWN_TYPE = statusWord(0x809008A2u);     // a type name outside the table
constexpr int32_t WRN_TYPE_MISMATCH = statusWord(0x809008A3u);
constexpr int32_t WRN_OUT_OF_RANGE = statusWord(0x809008A4u);
constexpr int32_t WRN_TEXT_TOO_LONG = statusWord(0x809008A5u);    // also: text that is no UTF-8
constexpr int32_t WRN_WALK_FAILED = statusWord(0x809008A6u);
constexpr int32_t WRN_UNSUPPORTED_TYPE = statusWord(0x809008A8u);
constexpr int32_t WRN_READ_FAILED = statusWord(0x809008A9u);
constexpr int32_t WRN_CSV_ROW = statusWord(0x8090089Au);     // a row without exactly 4 fields, or too long
constexpr int32_t WRN_CSV_INT32 = statusWord(0x8090089Bu);
constexpr int32_t WRN_CSV_UINT32 = statusWord(0x8090089Cu);
constexpr int32_t WRN_CSV_BOOL = statusWord(0x8090089Du);
constexpr int32_t WRN_CSV_FLOAT = statusWord(0x8090089Eu);
constexpr int32_t ERR_NO_DOCUMENT = statusWord(0xC09008B1u);
constexpr int32_t ERR_DOCUMENT_INIT = statusWord(0xC09008B3u);
constexpr int32_t WRN_HEADER_TYPE = statusWord(0x809008B7u);
constexpr int32_t WRN_HEADER_ROW = statusWord(0x809008B8u);
constexpr int32_t ERR_SIGNATURE_MISMATCH = statusWord(0xC09008B9u);
constexpr int32_t ERR_SIGNATURE_READ = statusWord(0xC09008BAu);
constexpr int32_t ERR_NULL_REFERENCE = statusWord(0xC09008BBu);
constexpr int32_t WRN_CATEGORY_EXCLUDED = statusWord(0x809008BCu);

// Codes of the framework and the platform services that the engine answers as they are.
constexpr int32_t ERR_PATH_IS_DIRECTORY = statusWord(0xC09003F0u);
constexpr int32_t ERR_PV_ADDRESS_UNNAMED = statusWord(0xC0902774u);

// The recipe audit event's type word.
constexpr uint32_t AUDIT_EVENT_TYPE = 0x4090F030u;

}  // namespace RecipeCode
}  // namespace KsRecipe
}  // namespace kest
