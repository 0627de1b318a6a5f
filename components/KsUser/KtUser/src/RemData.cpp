// The remanent account file: loading and checking, named records, and the savers that
// write single records in the background context.
#include "kest/user/RemData.hpp"
#include <cstring>
#include <new>
#include <vector>
#include "kest/ExitList.hpp"
#include "kest/Log.hpp"
#include "kest/Memory.hpp"
#include "kest/Service.hpp"
#include "kest/file/File.hpp"
#include "kest/file/FileCall.hpp"
#include "kest/file/FileDevice.hpp"
#include "kest/user/PasswordKey.hpp"
#include "kest/user/UserLog.hpp"
#include "llvm/ADT/SmallVector.h"

namespace kest {
namespace User {

namespace {
const unsigned char kHeader[kRemHeaderSize] = {0x74, 0x73, 0x65, 0x6B, 0x44, 0x4D, 0x45, 0x52, 0x00, 0x41, 0x54, 0x41};
constexpr unsigned char kVersion2 = 0x32;  // the last header byte of the current version

// The current header with its key rounds.
void headerV2(uint32_t rounds, unsigned char out[kRemHeaderSizeV2]) {
  std::memcpy(out, kHeader, kRemHeaderSize);
  out[kRemHeaderSize - 1] = kVersion2;
  for (int i = 0; i < 4; ++i) out[kRemHeaderSize + i] = static_cast<unsigned char>(rounds >> (8 * i));
}

uint16_t rd16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void wr16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

RemDataElement* newElement(uint32_t size) {
  void* m = kest_malloc(sizeof(RemDataElement));
  if (m == nullptr) return nullptr;
  RemDataElement* e = new (m) RemDataElement();
  e->size = size;
  e->records = size ? static_cast<unsigned char*>(kest_calloc(1, size)) : nullptr;
  if (size && e->records == nullptr) {
    kest_free(m);
    return nullptr;
  }
  return e;
}
void freeElement(RemDataElement* e) {
  kest_free(e->records);
  e->~RemDataElement();
  kest_free(e);
}

RemDataMgr* g_instance = nullptr;
void destroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

void logFile(int32_t cause, const std::string& file) { logFailure(Event::REMANENT_FILE, cause, file.c_str()); }
}  // namespace

uint32_t validRecordsLength(const unsigned char* data, uint32_t size) {
  uint32_t at = 0;
  while (size - at >= kRecordHeaderSize) {
    const unsigned char* r = data + at;
    uint16_t tag = rd16(r), length = rd16(r + 2), dataLength = rd16(r + 4);
    if (tag != kRecordInUse && tag != kRecordFree) break;
    if (length < kRecordHeaderSize || length % 4 != 0 || length > size - at) break;
    uint32_t nameAt = kRecordHeaderSize + dataLength;
    if (nameAt >= length) break;
    if (std::memchr(r + nameAt, '\0', length - nameAt) == nullptr) break;
    at += length;
  }
  return at;
}

RemDataMgr::RemDataMgr()
    : savers_{{*this, true}, {*this, true}}, keyRounds_(StdPassword::kDefaultIterations), lock_("KsUserRemData") {}

RemDataMgr::~RemDataMgr() {
  freeChain_(first_);
  for (Retired& r : retired_) freeChain_(r.first);
}

RemDataMgr* RemDataMgr::existing() { return g_instance; }

RemDataMgr& RemDataMgr::instance() {
  if (g_instance == nullptr) {
    g_instance = new RemDataMgr();
    kest_atexit(&destroyInstance);
  }
  return *g_instance;
}

void RemDataMgr::dropChain_() {
  // A saver posted before may still name an element (it finds its chain forgotten and
  // writes nothing), an account may still hold a record: then the chain is kept, with
  // its addresses, until neither is left.
  if (first_ != nullptr && (liveSavers_ != 0 || liveHolders_ != 0))
    retired_.push_back(Retired{generation_, first_, liveSavers_, liveHolders_, std::move(byData_)});
  else
    freeChain_(first_);
  first_ = nullptr;
  ++generation_;
  liveSavers_ = 0;
  liveHolders_ = 0;
  index_();
}

void RemDataMgr::freeUnused_(size_t i) {
  if (retired_[i].savers != 0 || retired_[i].holders != 0) return;
  freeChain_(retired_[i].first);
  retired_.erase(retired_.begin() + static_cast<std::ptrdiff_t>(i));
}

void RemDataMgr::saverEnded_(uint32_t generation) {
  if (generation == generation_) {
    if (liveSavers_ > 0) --liveSavers_;
    return;
  }
  for (size_t i = 0; i < retired_.size(); ++i) {
    if (retired_[i].generation != generation) continue;
    if (retired_[i].savers > 0) --retired_[i].savers;
    freeUnused_(i);
    return;
  }
}

void RemDataMgr::releaseBuffer(const unsigned char* data) {
  if (data == nullptr) return;
  KV::Core::MutexLock g(lock_);
  if (byData_.count(data) != 0) {
    if (liveHolders_ > 0) --liveHolders_;
    return;
  }
  for (size_t i = 0; i < retired_.size(); ++i) {
    if (retired_[i].byData.count(data) == 0) continue;
    if (retired_[i].holders > 0) --retired_[i].holders;
    freeUnused_(i);
    return;
  }
}

uint32_t RemDataMgr::retiredChains() const {
  KV::Core::MutexLock g(lock_);
  return static_cast<uint32_t>(retired_.size());
}

void RemDataMgr::freeChain_(RemDataElement* e) {
  while (e != nullptr) {
    RemDataElement* n = e->next;
    freeElement(e);
    e = n;
  }
}

std::string RemDataMgr::key_(uint16_t kind, const char* name) {
  std::string k(2, '\0');
  wr16(reinterpret_cast<unsigned char*>(&k[0]), kind);
  return k + name;
}

void RemDataMgr::note_(RemDataElement* e, uint32_t at) {
  const unsigned char* r = e->records + at;
  const Found f{e, at};
  byData_.emplace(r + kRecordHeaderSize, f);
  if (rd16(r) == kRecordFree) free_.push_back(f);
  else byName_.emplace(key_(rd16(r + 6), reinterpret_cast<const char*>(r + kRecordHeaderSize + rd16(r + 4))), f);
}

void RemDataMgr::index_() {
  byName_.clear();
  byData_.clear();
  free_.clear();
  last_ = nullptr;
  for (RemDataElement* e = first_; e != nullptr; e = e->next) {
    last_ = e;
    for (uint32_t at = 0; at + kRecordHeaderSize <= e->size && rd16(e->records + at + 2) != 0;
         at += rd16(e->records + at + 2))
      note_(e, at);
  }
}

uint32_t RemDataMgr::elementCount() const {
  KV::Core::MutexLock g(lock_);
  uint32_t n = 0;
  for (RemDataElement* e = first_; e != nullptr; e = e->next) ++n;
  return n;
}

Status RemDataMgr::initialize(const char* fileName, const char* deviceName) {
  {
    KV::Core::MutexLock g(lock_);
    fileName_ = fileName != nullptr ? fileName : "";
    deviceName_ = deviceName != nullptr ? deviceName : "";
  }
  Status st = initFileDevice_();
  if (st < 0) return st;
  return initFile_();
}

Status RemDataMgr::initFileDevice_() {
  FileDevice device(deviceName_.c_str());
  if (device.checkValid()) return 0;
  if (device.link("/DEVICE=D:\\RPSHD\\PERMMEM") >= 0) {
    if (device.checkValid()) return 0;
    device.unlink();
  }
  FileDevice temporary("kestTmp954");
  Status st = temporary.link("/DEVICE=C:");
  if (st < 0) return st;
  st = temporary.createFolder("kest");
  if (st < 0) return st;
  st = device.link("/DEVICE=C:\\kest");
  if (st < 0) return st;
  temporary.unlink();
  return 0;
}

Status RemDataMgr::writeHeader_(bool replace) {
  File file(0);
  Status st = file.create(fileName_.c_str(), deviceName_.c_str(), replace);
  if (st < 0) return st;
  unsigned char header[kRemHeaderSizeV2];
  headerV2(keyRounds(), header);
  st = file.write(header, sizeof header);
  Status closed = file.close();
  return st < 0 ? st : closed;
}

namespace {

// One file of the store as read: absent, empty, or its bytes.
struct FileImage {
  bool present = false;
  std::vector<unsigned char> bytes;
  // 2 or 1 for a header of that version (2 with a round count of at least 1), else 0.
  unsigned version() const {
    if (bytes.size() < kRemHeaderSize || std::memcmp(bytes.data(), kHeader, kRemHeaderSize - 1) != 0) return 0;
    if (bytes[kRemHeaderSize - 1] == kHeader[kRemHeaderSize - 1]) return 1;
    if (bytes[kRemHeaderSize - 1] != kVersion2 || bytes.size() < kRemHeaderSizeV2) return 0;
    return rounds() >= 1 ? 2 : 0;
  }
  uint32_t rounds() const {
    uint32_t r = 0;
    for (int i = 3; i >= 0; --i) r = (r << 8) | bytes[kRemHeaderSize + i];
    return r;
  }
  bool headerOk() const { return version() != 0; }
  // The records behind a header of `version`, whatever the header says.
  uint32_t bodyAt(unsigned v) const { return v == 1 ? kRemHeaderSize : kRemHeaderSizeV2; }
  const unsigned char* body(unsigned v) const { return bytes.data() + bodyAt(v); }
  uint32_t bodySize(unsigned v) const {
    return bytes.size() > bodyAt(v) ? static_cast<uint32_t>(bytes.size() - bodyAt(v)) : 0;
  }
};

Status readImage(const std::string& name, const std::string& device, FileImage& out) {
  out = FileImage();
  File file(0);
  Status st = file.open(name.c_str(), device.c_str(), true);
  if (st < 0) return 0;  // not there (or not readable): no image
  out.present = true;
  const unsigned long size = file.size();
  const char* content = size ? file.content() : nullptr;
  if (size && content == nullptr) {
    file.close();
    return file.error() < 0 ? file.error() : Status(kest::Code::NULL_POINTER);
  }
  if (size) out.bytes.assign(content, content + size);
  file.close();
  return 0;
}

Status renameFile(const std::string& device, const std::string& from, const std::string& to) {
  FileRename_typ call{};
  call.pDevice = FileCall::addr(device.c_str());
  call.pName = FileCall::addr(from.c_str());
  call.pNewName = FileCall::addr(to.c_str());
  return FileCall::toStatus(FileCall::poll(&FileRename, call));
}

}  // namespace

Status RemDataMgr::replaceFile_(const unsigned char* records, uint32_t length, bool keepBackup) {
  const std::string temporary = fileName_ + kRemTempSuffix;
  const std::string backup = fileName_ + kRemBackupSuffix;
  File out(0);
  unsigned char header[kRemHeaderSizeV2];
  headerV2(keyRounds(), header);
  Status st = out.create(temporary.c_str(), deviceName_.c_str(), true);
  if (st >= 0) st = out.write(header, sizeof header);
  if (st >= 0 && length) st = out.write(records, length);
  const Status closed = out.isOpen() ? out.close() : Status(0);
  if (st >= 0) st = closed;
  if (st < 0) {
    out.remove(temporary.c_str(), deviceName_.c_str());
    return st;  // the current file is untouched
  }
  // The new file is complete; the current one becomes the backup, the new one takes its
  // place. A cut between the two renames leaves the backup, which the next load reads.
  File probe(0);
  const bool present = probe.open(fileName_.c_str(), deviceName_.c_str(), true) >= 0;
  if (present) probe.close();
  if (present && !keepBackup) {
    File(0).remove(backup.c_str(), deviceName_.c_str());
    st = renameFile(deviceName_, fileName_, backup);
  } else if (present) {
    st = File(0).remove(fileName_.c_str(), deviceName_.c_str());  // the backup was read instead
  }
  if (present && st < 0) {
    out.remove(temporary.c_str(), deviceName_.c_str());
    return st;
  }
  st = renameFile(deviceName_, temporary, fileName_);
  if (st < 0 && present && !keepBackup) renameFile(deviceName_, backup, fileName_);
  return st;
}

Status RemDataMgr::initFile_() {
  FileImage current, backup;
  Status st = readImage(fileName_, deviceName_, current);
  if (st < 0) return st;
  if (!current.present) {
    File file(0);
    st = file.open(fileName_.c_str(), deviceName_.c_str(), false);  // creates it
    if (st < 0) return st;
    file.close();
  }
  // The current file fails its check: missing, empty or with a wrong header.
  const bool currentFails = !current.headerOk();
  if (currentFails) {
    st = readImage(fileName_ + kRemBackupSuffix, deviceName_, backup);
    if (st < 0) return st;
  }
  const FileImage* source = &current;
  unsigned version = current.version();
  bool rewrite = false;
  if (currentFails) {
    // Only the header is damaged when every record behind it is sound (read as the
    // current version first, with the round count it still holds when that is sane).
    bool salvaged = false;
    for (unsigned v : {2u, 1u}) {
      const uint32_t size = current.bodySize(v);
      if (salvaged || size == 0 || validRecordsLength(current.body(v), size) != size) continue;
      if (v == 2 && current.rounds() < 1) continue;
      version = v;
      salvaged = true;
    }
    if (salvaged) {
      rewrite = true;
    } else if (backup.headerOk()) {
      source = &backup;
      version = backup.version();
      rewrite = true;
    } else if (current.bytes.empty()) {
      legacyKeys_.store(false);
      return writeHeader_(true);  // a new store, with the round count in use
    } else {
      KV::Core::MutexLock g(lock_);
      dropChain_();
      keyRounds_.store(StdPassword::kDefaultIterations);
      st = replaceFile_(nullptr, 0);
      return st < 0 ? st : Status(Code::ERR_FILE_HEADER);
    }
  }
  // A first-version file's keys are of the old round count: the file is rewritten in
  // the current version with the default count, and the accounts drop those keys.
  const bool legacy = version == 1;
  legacyKeys_.store(legacy);
  keyRounds_.store(legacy ? StdPassword::kDefaultIterations : source->rounds());
  rewrite = rewrite || legacy;
  const uint32_t body = source->bodySize(version);
  const uint32_t good = validRecordsLength(source->body(version), body);
  RemDataElement* e = newElement(good);
  if (e == nullptr) return kest::Code::NULL_POINTER;
  if (good) std::memcpy(e->records, source->body(version), good);
  e->fileOffset = kRemHeaderSizeV2;
  {
    KV::Core::MutexLock g(lock_);
    dropChain_();
    first_ = e;
    index_();
  }
  if (good != body || rewrite) {
    // What cannot be reached behind a bad record is dropped, the good records go to a
    // file of their own (so that records appended later are found at the next start).
    if (good != body || !legacy || currentFails) logDropped_(source == &backup, body - good);
    st = replaceFile_(e->records, good, source == &backup);
    if (st < 0) logFile(st, fileName_);
    if (st < 0 && legacy && source == &current) {
      // Still the first-version file: its records and keys stay as they are.
      KV::Core::MutexLock g(lock_);
      e->fileOffset = kRemHeaderSize;
      keyRounds_.store(kLegacyKeyRounds);
      legacyKeys_.store(false);
    }
  }
  return 0;
}

void RemDataMgr::logDropped_(bool fromBackup, uint32_t droppedBytes) {
  std::string what = fileName_;
  if (fromBackup) what += ": read from its backup";
  if (droppedBytes) what += ": " + std::to_string(droppedBytes) + " damaged bytes dropped";
  else if (!fromBackup) what += ": header repaired";
  logFile(Code::ERR_FILE_HEADER, what);
}

void RemDataMgr::append_(RemDataElement* e) {
  if (last_ == nullptr) first_ = e;
  else last_->next = e;
  last_ = e;
}

bool RemDataMgr::deleteRecord(const char* name, uint16_t kind) {
  if (name == nullptr) return false;
  unsigned char* found = nullptr;
  {
    KV::Core::MutexLock g(lock_);
    auto it = byName_.find(key_(kind, name));
    if (it != byName_.end()) found = it->second.element->records + it->second.offset + kRecordHeaderSize;
  }
  return found != nullptr && deleteBuffer(found);
}

unsigned char* RemDataMgr::createBuffer(const char* name, uint16_t kind, uint16_t dataLength) {
  if (name == nullptr) return nullptr;
  size_t nameLength = std::strlen(name);
  if (kRecordHeaderSize + dataLength + nameLength + 1 > 0xFFFCu) return nullptr;
  uint32_t needed = static_cast<uint32_t>(kRecordHeaderSize + dataLength + nameLength + 1);
  const std::string key = key_(kind, name);
  unsigned char* old = nullptr;
  uint16_t oldLength = 0;
  unsigned char* made = nullptr;
  {
    KV::Core::MutexLock g(lock_);
    auto it = byName_.find(key);
    if (it != byName_.end()) {
      unsigned char* r = it->second.element->records + it->second.offset;
      if (rd16(r + 4) >= dataLength) {
        ++liveHolders_;
        return r + kRecordHeaderSize;
      }
      old = r + kRecordHeaderSize;
      oldLength = rd16(r + 4);
      byName_.erase(it);  // the longer record takes the name
    }
    Found at{nullptr, 0};
    for (size_t i = 0; i < free_.size(); ++i) {
      const Found& f = free_[i];
      unsigned char* r = f.element->records + f.offset;
      if (rd16(r) == kRecordFree && rd16(r + 2) >= needed) {
        at = f;
        free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    if (at.element == nullptr) {
      uint32_t length = (needed + 3u) & ~3u;
      RemDataElement* e = newElement(length);
      if (e == nullptr) return nullptr;
      wr16(e->records + 2, static_cast<uint16_t>(length));
      append_(e);
      at = Found{e, 0};
      byData_.emplace(e->records + kRecordHeaderSize, at);
    }
    made = at.element->records + at.offset;
    uint16_t length = rd16(made + 2);
    std::memset(made + kRecordHeaderSize, 0, length - kRecordHeaderSize);
    wr16(made, kRecordInUse);
    wr16(made + 4, dataLength);
    wr16(made + 6, kind);
    std::memcpy(made + kRecordHeaderSize + dataLength, name, nameLength + 1);
    if (old != nullptr) std::memcpy(made + kRecordHeaderSize, old, oldLength);
    byName_[key] = at;
    ++liveHolders_;
  }
  if (old != nullptr) {
    persistBuffer(made + kRecordHeaderSize);
    deleteBuffer(old);
  }
  return made + kRecordHeaderSize;
}

bool RemDataMgr::findData_(const unsigned char* data, Found& out) const {
  auto it = byData_.find(data);
  if (it == byData_.end()) return false;
  out = it->second;
  return true;
}

bool RemDataMgr::persistBuffer(const unsigned char* data) {
  Found f{};
  uint32_t generation;
  {
    KV::Core::MutexLock g(lock_);
    if (data == nullptr || !findData_(data, f)) return false;
    uint16_t tag = rd16(f.element->records + f.offset);
    if (tag != kRecordInUse && tag != kRecordFree) return false;
    generation = generation_;
    ++liveSavers_;  // the element's chain stays while the saver may name it
  }
  FileSaver* saver = nullptr;
  for (FileSaver& s : savers_) {
    bool expected = false;
    if (s.busy.compare_exchange_strong(expected, true)) {
      saver = &s;
      break;
    }
  }
  bool pooled = saver != nullptr;
  if (!pooled) {
    saver = new (std::nothrow) FileSaver(*this, false);
    if (saver == nullptr) {
      KV::Core::MutexLock g(lock_);
      saverEnded_(generation);
      return false;
    }
    saver->busy.store(true);
    extraSavers_.fetch_add(1);
  }
  saver->element = f.element;
  saver->recordOffset = f.offset;
  saver->generation = generation;
  inFlight_.fetch_add(1, std::memory_order_acq_rel);
  IComService* com = kestCom::get();
  int32_t st = com != nullptr ? com->post(saver, nullptr, pooled ? 0u : 1u, 0) : kest::Code::COM_NOT_AVAILABLE;
  if (st < 0) {
    {
      KV::Core::MutexLock g(lock_);
      saverEnded_(generation);
    }
    inFlight_.fetch_sub(1, std::memory_order_acq_rel);
    if (pooled) saver->busy.store(false);
    else delete saver;
    logFile(st, fileName_);
    return false;
  }
  return true;
}

bool RemDataMgr::deleteBuffer(const unsigned char* data) {
  {
    KV::Core::MutexLock g(lock_);
    Found f{};
    if (data == nullptr || !findData_(data, f)) return false;
    unsigned char* r = f.element->records + f.offset;
    if (rd16(r) != kRecordInUse) return false;
    wr16(r, kRecordFree);
    auto named = byName_.find(key_(rd16(r + 6), reinterpret_cast<const char*>(r + kRecordHeaderSize + rd16(r + 4))));
    if (named != byName_.end() && named->second.element == f.element && named->second.offset == f.offset)
      byName_.erase(named);
    free_.push_back(f);
  }
  persistBuffer(data);
  return true;
}

Status RemDataMgr::clear() {
  {
    KV::Core::MutexLock g(lock_);
    dropChain_();
  }
  // Deliberately empty: the old state is not kept as a backup to come back from.
  const Status st = replaceFile_(nullptr, 0);
  File(0).remove((fileName_ + kRemBackupSuffix).c_str(), deviceName_.c_str());
  legacyKeys_.store(false);
  return st;
}

void RemDataMgr::save_(RemDataElement* element, uint32_t recordOffset, uint32_t generation) {
  llvm::SmallVector<unsigned char, 128> copy;
  uint32_t offset;
  uint16_t length;
  bool known;
  {
    KV::Core::MutexLock g(lock_);
    known = generation == generation_;
    if (!known) return;  // the chain was forgotten meanwhile: its file is no more
    length = rd16(element->records + recordOffset + 2);
    copy.assign(element->records + recordOffset, element->records + recordOffset + length);
    offset = element->fileOffset;
  }
  File file(0);
  Status st = file.open(fileName_.c_str(), deviceName_.c_str(), false);
  if (st >= 0) {
    if (offset == 0) {
      offset = static_cast<uint32_t>(file.size()) - recordOffset;
      KV::Core::MutexLock g(lock_);
      element->fileOffset = offset;
    }
    st = file.writeOffset(copy.data(), offset + recordOffset, length);
    Status closed = file.close();
    if (st >= 0) st = closed;
  }
  if (st < 0) logFile(st, fileName_);
}

int32_t FileSaver::execute() {
  RemDataMgr& owner = owner_;  // an extra saver is destroyed once it returns
  owner.save_(element, recordOffset, generation);
  {
    KV::Core::MutexLock g(owner.lock_);
    owner.saverEnded_(generation);
  }
  if (pooled_) busy.store(false, std::memory_order_release);
  owner.inFlight_.fetch_sub(1, std::memory_order_acq_rel);
  return 0;
}

}  // namespace User
}  // namespace kest
