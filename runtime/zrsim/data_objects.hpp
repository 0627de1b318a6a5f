// The runner's data objects between runs: at the end of a run every data object of the
// platform (zr/datobj.h: name, memory type, option and bytes) is written to one file in
// the data directory, and at the next start, before any library starts, they are
// created again from it, as a controller's user memory keeps them over a restart.
//
// File format (little-endian): the 8 bytes "ZRDATOBJ", a 32-bit version (1) and count,
// then per object a byte with the name's length (1 to 10), the name, a byte with the
// memory type, the 32-bit option and length and the payload; last the CRC-32 of
// everything before it. A file that does not read back whole is not used: it is moved
// aside (".unused.<n>" appended, n the first number not in use, so that copies of
// earlier damaged files stay), and the next keep does not write over it.
#pragma once
#include <string>

namespace zrsim {

// The file's name within the data directory.
inline constexpr const char* kDataObjectsFile = "data_objects.bin";

// Creates the data objects kept in `file`. A missing file is no error (nothing kept
// yet). Returns an empty text, or why the file was not used or an object was not created
// (the objects before it stay); `restored` counts the objects created.
std::string restoreDataObjects(const std::string& file, unsigned& restored);

// Writes every data object into `file` (through a temporary file renamed over it, so an
// interrupted write leaves the last file). Returns an empty text or why it failed;
// `kept` counts the objects written.
std::string keepDataObjects(const std::string& file, unsigned& kept);

}  // namespace zrsim
