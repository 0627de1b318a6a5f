// The check of a module file before it is mapped: a shared object of this target whose
// headers and loadable segments all lie inside the file. A cut or damaged file would
// otherwise be mapped past its end, and the first touch of a missing page ends the
// process (SIGBUS) instead of refusing the module.
#pragma once
#include <string>

namespace zr::loader {

// true when the file at `path` is a whole ELF shared object of the running target;
// otherwise false with the reason in `why`.
bool elf_file_intact(const char* path, std::string& why);

}  // namespace zr::loader
