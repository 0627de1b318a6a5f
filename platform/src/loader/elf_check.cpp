// The module file's check before dlopen (elf_check.hpp): the ELF identification of this
// target, then the program and section header tables and every loadable segment's bytes
// inside the file's size.
#include "elf_check.hpp"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace zr::loader {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

bool inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

}  // namespace

bool elf_file_intact(const char* path, std::string& why) {
  struct stat st {};
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path, "rb"));
  if (!f) {
    why = "cannot be read";
    return false;
  }
  ElfW(Ehdr) eh{};
  if (size < sizeof eh || std::fread(&eh, sizeof eh, 1, f.get()) != 1) {
    why = "shorter than an ELF header";
    return false;
  }
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) {
    why = "not an ELF file";
    return false;
  }
  const unsigned char own_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  if (eh.e_ident[EI_CLASS] != own_class || eh.e_type != ET_DYN || eh.e_phentsize != sizeof(ElfW(Phdr))) {
    why = "not a shared object of this target";
    return false;
  }
  if (!inside(eh.e_phoff, static_cast<uint64_t>(eh.e_phnum) * eh.e_phentsize, size) ||
      !inside(eh.e_shoff, static_cast<uint64_t>(eh.e_shnum) * eh.e_shentsize, size)) {
    why = "cut short: its header tables lie beyond its " + std::to_string(size) + " bytes";
    return false;
  }
  std::vector<ElfW(Phdr)> ph(eh.e_phnum);
  if (eh.e_phnum != 0 && (std::fseek(f.get(), static_cast<long>(eh.e_phoff), SEEK_SET) != 0 ||
                          std::fread(ph.data(), sizeof(ElfW(Phdr)), ph.size(), f.get()) != ph.size())) {
    why = "its program headers cannot be read";
    return false;
  }
  for (const ElfW(Phdr)& p : ph) {
    if (p.p_type == PT_LOAD && !inside(p.p_offset, p.p_filesz, size)) {
      why = "cut short: a loadable segment lies beyond its " + std::to_string(size) + " bytes";
      return false;
    }
  }
  return true;
}

}  // namespace zr::loader
