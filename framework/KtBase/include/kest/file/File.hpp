// A buffered file on one of the controller's file devices, over the platform's file
// library. Every operation polls its block until the library is done, so a File is used
// from background jobs only (alarm CSV export, the user file, recipe files), never from a
// cyclic task. Writes append through a write buffer; reads see the device's part of the
// file followed by the bytes still waiting in the buffer.
//
// Status words: a platform file error e becomes 0xC0000000 + e; FILE_NOT_OPEN
// (0xC09003EC) when no file is open; NULL_POINTER (0xC09003ED) for a null data pointer.
#pragma once
#include "kest/Status.hpp"

namespace kest {

class File {
 public:
  explicit File(unsigned long writeBufferCapacity);
  // Opens the file, creating it when it cannot be opened; the result is in status().
  File(unsigned long writeBufferCapacity, const char* fileName, const char* deviceName);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Closes an open file first; opens (read/write), else creates unless openOnly.
  Status open(const char* fileName, const char* deviceName, bool openOnly);
  // With replace: deletes and creates anew; without: opens when it exists, else creates.
  Status create(const char* fileName, const char* deviceName, bool replace);
  Status remove(const char* fileName, const char* deviceName);

  // Appends at the end through the write buffer.
  Status write(const void* data, unsigned long length);
  // Writes directly at `offset`, bypassing the buffer. A block inside the file leaves its
  // length unchanged; one that reaches past the device's part first writes the waiting
  // bytes out (so they cannot land on it later), and one that reaches past the end makes
  // the file that long, so a later `write` appends after it.
  Status writeOffset(const void* data, unsigned long offset, unsigned long length);
  // Reads `length` bytes from the read offset: the device's part, then the waiting bytes.
  // The read offset advances over everything delivered.
  Status read(void* destination, unsigned long length);
  Status readFromOffset(void* destination, unsigned long offset, unsigned long length);

  // The file length plus the bytes waiting in the write buffer.
  unsigned long size() const { return fileLength_ + waiting_; }
  // The whole file in the object's own buffer (valid until the next content() or the
  // object's end); null for an empty file or when it cannot be read.
  const char* content();
  // The same in a new block from kest_malloc that the caller frees with kest_free.
  char* contentOwn();

  Status status() const { return status_; }
  // 0 when the status is 0, else its low 16 bits with error severity.
  Status error() const;
  bool isOpen() const { return ident_ != 0; }
  unsigned long readOffset() const { return readOffset_; }

  // Writes the waiting bytes and closes. Returns the object's last failure when there
  // was one, else the close's own result.
  Status close();

 private:
  Status flushWaiting_();
  bool fill_(char* destination);

  Status status_ = 0;
  unsigned long ident_ = 0;
  unsigned long fileLength_ = 0;
  unsigned long readOffset_ = 0;
  char* content_ = nullptr;
  char* writeBuffer_ = nullptr;
  unsigned long writeCapacity_ = 0;
  unsigned long waiting_ = 0;
  unsigned long contentCapacity_ = 0;
};

}  // namespace kest
