// The status words of the alarm history (facility 144, and the library's own memory
// status): the circular storage's checks of its area, the data objects' name and index
// failures, and the log events the history service raises while it opens, moves or
// changes its storage and when a write to it fails.
#pragma once
#include "kest/Status.hpp"

namespace kest {
namespace KsAlarm {
namespace HistoryStatus {
// Circular storage.
constexpr int32_t MASTER_CRC = statusWord(0xC0901327u);          // master record damaged or never written
constexpr int32_t MASTER_MAGIC = statusWord(0xC0901328u);        // master record of another format
constexpr int32_t MASTER_SECTOR_SIZE = statusWord(0xC0901329u);  // master record of another sector size
constexpr int32_t SECTOR_SIZE_MISMATCH = -1;                     // copy between different sector sizes
// Data objects.
constexpr int32_t NO_OBJECT = statusWord(0xC09003ECu);           // a data object not created or found
constexpr int32_t OBJECT_NO_FREE_NAME = statusWord(0xC000507Cu);  // all 36 names taken
constexpr int32_t OBJECT_PREFIX_TOO_LONG = statusWord(0xC0005080u);
constexpr int32_t OBJECT_NOT_FOUND = statusWord(0xC0005081u);
// Log events of the history service.
constexpr int32_t EV_OBJECT_MOVED = statusWord(0x4090132Au);
constexpr int32_t EV_STORAGE_CHANGED = statusWord(0x4090132Bu);
constexpr int32_t EV_MOVE_FAILED = statusWord(0xC090132Cu);
constexpr int32_t EV_CREATE_FAILED = statusWord(0xC090132Du);
constexpr int32_t EV_OPEN_OLD_FAILED = statusWord(0xC090132Eu);
constexpr int32_t EV_CREATE_NEW_FAILED = statusWord(0xC090132Fu);
constexpr int32_t EV_FORMAT_NEW_FAILED = statusWord(0xC0901330u);
constexpr int32_t EV_COPY_FAILED = statusWord(0xC0901331u);
constexpr int32_t EV_DELETE_OLD_FAILED = statusWord(0xC0901332u);
constexpr int32_t EV_OPEN_FAILED = statusWord(0xC0901333u);  // also: a write to the storage failed
constexpr int32_t EV_ENTRY_DAMAGED = statusWord(0x80901353u);  // stored entries failed their check: left out
constexpr int32_t EV_MASTER_REBUILT = statusWord(0x80901354u);  // master record damaged: written again
constexpr int32_t EV_OBJECT_REPAIRED = statusWord(0x80901355u);  // history object's tag damaged: written again
// Log events of the export (the file's name and device attached).
constexpr int32_t EV_EXPORT_OPEN_FAILED = statusWord(0xC0901334u);   // no file could be opened or created
constexpr int32_t EV_EXPORT_WRITE_FAILED = statusWord(0xC0901335u);  // writing or closing the file failed
// The library's status for a history whose storage could not be built.
constexpr int32_t MEMORY_INIT = statusWord(0xC092E00Au);
// The library's status for an export file that could not be opened or written.
constexpr int32_t WRITE_EXPORT_FILE = statusWord(0xC092E00Bu);
}  // namespace HistoryStatus
}  // namespace KsAlarm
}  // namespace kest
