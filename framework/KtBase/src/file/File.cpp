// The buffered file: open/create/remove, appending through the write buffer, reading
// across the device part and the waiting bytes, whole-content access and close.
#include "kest/file/File.hpp"
#include <cstring>
#include "kest/Memory.hpp"
#include "kest/file/FileCall.hpp"

namespace kest {

using FileCall::addr;
using FileCall::poll;
using FileCall::toStatus;

namespace {

// One call of each file-library block the class uses; each answers the block's status.
UINT deleteFile(const char* fileName, const char* deviceName) {
  FileDelete_typ fd{};
  fd.pDevice = addr(deviceName);
  fd.pName = addr(fileName);
  return poll(&FileDelete, fd);
}

UINT createFile(const char* fileName, const char* deviceName, unsigned long& ident) {
  FileCreate_typ fc{};
  fc.pDevice = addr(deviceName);
  fc.pFile = addr(fileName);
  const UINT e = poll(&FileCreate, fc);
  if (e == 0) ident = fc.ident;
  return e;
}

UINT writeAt(unsigned long ident, unsigned long offset, const void* data, unsigned long length) {
  FileWrite_typ fw{};
  fw.ident = ident;
  fw.offset = offset;
  fw.pSrc = addr(data);
  fw.len = length;
  return poll(&FileWrite, fw);
}

UINT readAt(unsigned long ident, unsigned long offset, void* destination, unsigned long length) {
  FileRead_typ fr{};
  fr.ident = ident;
  fr.offset = offset;
  fr.pDest = addr(destination);
  fr.len = length;
  return poll(&FileRead, fr);
}

}  // namespace

File::File(unsigned long writeBufferCapacity) {
  if (writeBufferCapacity) {
    writeBuffer_ = static_cast<char*>(kest_malloc(writeBufferCapacity));
    writeCapacity_ = writeBuffer_ ? writeBufferCapacity : 0;  // no buffer: writes go through
  }
}

File::File(unsigned long writeBufferCapacity, const char* fileName, const char* deviceName)
    : File(writeBufferCapacity) {
  // A constructor cannot return the result of open(), so it is left in status_.
  open(fileName, deviceName, false);
}

File::~File() {
  if (ident_) close();
  kest_free(content_);
  kest_free(writeBuffer_);
}

Status File::open(const char* fileName, const char* deviceName, bool openOnly) {
  if (ident_) {
    const Status closed = close();
    if (closed.failed()) return closed;
  }
  waiting_ = 0;
  readOffset_ = 0;
  FileOpen_typ fo{};
  fo.pDevice = addr(deviceName);
  fo.pFile = addr(fileName);
  fo.mode = FILE_MODE_READWRITE;
  UINT e = poll(&FileOpen, fo);
  if (e == 0) {
    ident_ = fo.ident;
    fileLength_ = fo.filelen;
  } else if (!openOnly) {
    // Any open error leads here, not just a missing file; the status kept is then that of the
    // create.
    e = createFile(fileName, deviceName, ident_);
    if (e == 0) fileLength_ = 0;
  }
  status_ = toStatus(e);
  return status_;
}

Status File::create(const char* fileName, const char* deviceName, bool replace) {
  if (!replace) return open(fileName, deviceName, false);
  deleteFile(fileName, deviceName);  // a missing file is fine
  waiting_ = 0;
  readOffset_ = 0;
  const UINT e = createFile(fileName, deviceName, ident_);
  if (e == 0) fileLength_ = 0;
  status_ = toStatus(e);
  return status_;
}

Status File::remove(const char* fileName, const char* deviceName) {
  status_ = toStatus(deleteFile(fileName, deviceName));
  return status_;
}

Status File::flushWaiting_() {
  // Waiting bytes belong right behind the device part, at fileLength_. Both counters move only
  // after a successful write, so a failed flush can be tried again with the same bytes.
  const Status s = toStatus(writeAt(ident_, fileLength_, writeBuffer_, waiting_));
  if (!s.failed()) {
    fileLength_ += waiting_;
    waiting_ = 0;
  }
  return s;
}

Status File::write(const void* data, unsigned long length) {
  if (!ident_) return Code::FILE_NOT_OPEN;
  if (!data) return Code::NULL_POINTER;
  if (length == 0) return 0;
  // waiting_ stays within writeCapacity_, so the subtraction cannot wrap. With a capacity of 100
  // and 80 waiting, 30 bytes do not fit: the 80 are flushed and the 30 become the new waiting
  // bytes. 150 bytes would go straight to the device after the flush.
  if (length <= writeCapacity_ - waiting_) {
    std::memcpy(writeBuffer_ + waiting_, data, length);
    waiting_ += length;
    return 0;
  }
  if (waiting_) {
    const Status s = flushWaiting_();
    if (s.failed()) {
      status_ = s;
      return s;
    }
    if (length <= writeCapacity_) {
      std::memcpy(writeBuffer_, data, length);
      waiting_ = length;
      return 0;
    }
  }
  // Nothing is waiting at this point, so the data lands behind everything written before.
  status_ = toStatus(writeAt(ident_, fileLength_, data, length));
  if (!status_.failed()) fileLength_ += length;
  return status_;
}

Status File::writeOffset(const void* data, unsigned long offset, unsigned long length) {
  if (!data) return Code::NULL_POINTER;
  if (length == 0) return 0;
  if (!ident_) return Code::FILE_NOT_OPEN;
  const unsigned long end = offset + length;
  // The range would reach into the place reserved for the waiting bytes, so they go out first.
  // With 100 bytes on the device, 20 waiting and 20 written at offset 90, the flush makes the file
  // 120 long and the write then replaces bytes 90 to 109.
  if (waiting_ && end > fileLength_) {
    const Status flushed = flushWaiting_();
    if (flushed.failed()) {
      status_ = flushed;
      return flushed;
    }
  }
  const Status s = toStatus(writeAt(ident_, offset, data, length));
  if (s.failed()) {
    status_ = s;
    return s;
  }
  if (end > fileLength_) fileLength_ = end;
  return s;
}

Status File::read(void* destination, unsigned long length) {
  if (!ident_) return Code::FILE_NOT_OPEN;
  if (length == 0) return 0;
  if (!destination) return Code::NULL_POINTER;
  auto* out = static_cast<char*>(destination);
  if (readOffset_ < fileLength_) {
    // With 100 bytes on the device, 20 waiting and a read of 10 at position 95, 5 bytes come from
    // the device and the other 5 from the start of the write buffer.
    const unsigned long fromDevice = length < fileLength_ - readOffset_ ? length : fileLength_ - readOffset_;
    const Status s = toStatus(readAt(ident_, readOffset_, out, fromDevice));
    if (s.failed()) {
      status_ = s;
      return s;
    }
    readOffset_ += fromDevice;
    out += fromDevice;
    length -= fromDevice;
  }
  if (length && readOffset_ >= fileLength_) {
    const unsigned long start = readOffset_ - fileLength_;
    if (start < waiting_) {
      const unsigned long n = length < waiting_ - start ? length : waiting_ - start;
      std::memcpy(out, writeBuffer_ + start, n);
      readOffset_ += n;
    }
  }
  // Reaching the end is no failure: the status is 0 although fewer bytes, or none, were copied and
  // the rest of destination is untouched.
  return 0;
}

Status File::readFromOffset(void* destination, unsigned long offset, unsigned long length) {
  // Moves the shared read position, so a later read() goes on from there.
  readOffset_ = offset;
  return read(destination, length);
}

// The destination needs room for fileLength_ + waiting_ bytes. readOffset_ is neither used nor
// moved, so whole-content access does not disturb read().
bool File::fill_(char* destination) {
  if (fileLength_) {
    const Status s = toStatus(readAt(ident_, 0, destination, fileLength_));
    if (s.failed()) {
      status_ = s;
      return false;
    }
  }
  if (waiting_) std::memcpy(destination + fileLength_, writeBuffer_, waiting_);
  return true;
}

// The block belongs to the File and is refilled by later calls, which may also move it. No NUL is
// added behind the bytes.
const char* File::content() {
  const unsigned long total = size();
  if (!ident_ || total == 0) return nullptr;
  if (contentCapacity_ < total) {
    // Kept apart from content_ until it is known to be good: when growing fails, the old block is
    // still there for the destructor to free.
    char* grown = static_cast<char*>(kest_realloc(content_, total));
    if (!grown) return nullptr;
    content_ = grown;
    contentCapacity_ = total;
  }
  return fill_(content_) ? content_ : nullptr;
}

// Gives the caller a block of its own, to be released with kest_free.
char* File::contentOwn() {
  const unsigned long total = size();
  if (!ident_ || total == 0) return nullptr;
  char* block = static_cast<char*>(kest_malloc(total));
  if (!block) return nullptr;
  if (!fill_(block)) {
    kest_free(block);
    return nullptr;
  }
  return block;
}

Status File::error() const {
  if (status_ == 0) return 0;
  // A non-zero status becomes a failure word built from its code: code 5 gives 0xC0000005.
  return statusWord(0xC0000000u + status_.code());
}

Status File::close() {
  if (!ident_) return Code::FILE_NOT_OPEN;
  // Has to come before FileClose, since the write needs the open ident_.
  if (waiting_) status_ = flushWaiting_();
  FileClose_typ fc{};
  fc.ident = ident_;
  const Status closed = toStatus(poll(&FileClose, fc));
  // When closing fails, ident_ is kept so that close() can be called again.
  if (!closed.failed()) {
    ident_ = 0;
    waiting_ = 0;
  }
  // A failure already in status_, such as that of the flush, takes precedence over the result of
  // closing; ident_ may be 0 by then.
  if (status_.failed()) return status_;
  if (closed.failed()) status_ = closed;
  return closed;
}

}  // namespace kest
