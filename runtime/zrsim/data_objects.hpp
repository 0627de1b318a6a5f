// The runner's data objects between runs: every data object of the platform
// (zr/datobj.h: name, memory type, option and bytes) and every module that a library
// installed at run time in module memory of type 65 (the NC manager's saved cams, INIT
// parameters and setups: their whole image) is written to one file in the data
// directory, once per simulated second while the run changes them and at its end, and
// at the next start, before any library starts, they are created and installed again
// from it, as a controller's user memory keeps them over a restart (a killed runner
// loses at most the last second).
//
// File format (little-endian): the 8 bytes "ZRDATOBJ", a 32-bit version (2) and count,
// then per object a byte with its kind (0 a data object, 1 a module image), a byte with
// the name's length (1 to 10), the name, a byte with the memory type, the 32-bit option
// and length and the payload; last the CRC-32 of everything before it. Version 1 (data
// objects only, no kind byte) is read too. A file that does not read back whole is not used: it is moved
// aside (".unused.<n>" appended, n the first number not in use, so that copies of
// earlier damaged files stay), and the next keep does not write over it.
#pragma once
#include <cstdint>
#include <string>

namespace zrsim {

// The file's name within the data directory.
inline constexpr const char* kDataObjectsFile = "data_objects.bin";

// Creates the data objects kept in `file`. A missing file is no error (nothing kept
// yet). Returns an empty text, or why the file was not used or an object was not created
// (the objects before it stay); `restored` counts the objects created.
std::string restoreDataObjects(const std::string& file, unsigned& restored);

// Writes every object to keep into `file` (through a temporary file, flushed to the disk
// and renamed over it, so an interrupted write leaves the last file). Returns an empty
// text or why it failed; `kept` counts the objects. With `last_written`, the file is
// written only when its check sum differs from the one there, which a write updates.
std::string keepDataObjects(const std::string& file, unsigned& kept, uint32_t* last_written = nullptr);

}  // namespace zrsim
