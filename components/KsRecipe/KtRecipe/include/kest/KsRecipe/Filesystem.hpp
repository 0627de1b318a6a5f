// File paths and file devices of recipes, and the four file operations on them that
// the recipe engine and the recipe viewer use. A path is a file name relative to its
// device, as the platform's file library takes it; a trailing backslash makes it a
// directory, which remove and rename refuse without calling the file library.
// Each operation calls its file block once and takes the first answer (a busy answer
// counts as any other failure).
#pragma once
#include <string>
#include "kest/Status.hpp"
#include "zr/types.h"

namespace kest {
namespace Filesystem {

class Path {
 public:
  Path() = default;
  Path(const char* text) : text_(text ? text : "") {}  // NOLINT: a path is its text
  Path(const std::string& text) : text_(text) {}       // NOLINT

  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }

  bool isEmpty() const { return text_.empty(); }
  bool isDirectory() const { return !text_.empty() && text_.back() == '\\'; }
  bool isFile() const { return !text_.empty() && !isDirectory(); }
  // A '.' anywhere counts, also in a directory part.
  bool hasExtension() const { return text_.find('.') != std::string::npos; }
  // The text, ".", and the extension without its leading dots ("csv" and ".csv" alike).
  Path appendExtension(const char* extension) const;

 private:
  std::string text_;
};

class Device {
 public:
  Device() = default;
  Device(const char* text) : text_(text ? text : "") {}  // NOLINT: a device is its name
  Device(const std::string& text) : text_(text) {}       // NOLINT

  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }

 private:
  std::string text_;
};

// TRUE when the file information of the path answers 0.
bool exists(const Device& device, const Path& path);
// 1 when the file exists, 0 when the file library finds none, else its failure.
Status probe(const Device& device, const Path& path);
// The file's size; 0 for a directory path or when the information cannot be read.
UDINT fileSize(const Device& device, const Path& path);
// 0, 0xC0000000 + the file library's status, or 0xC09003F0 for a directory path.
Status remove(const Device& device, const Path& path);
Status rename(const Device& device, const Path& from, const Path& to);

}  // namespace Filesystem
}  // namespace kest
