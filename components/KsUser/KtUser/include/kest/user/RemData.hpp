// The remanent account file ("UsrMgmt.bin" on the device "KsUserRemData"): a 12-byte
// header, then records back to back, little-endian. The header of the current version
// ends in '2' instead of 'A' and is followed by the PBKDF2 round count of the password
// keys that the records hold (16 bytes in all); a file of the first version (12 bytes,
// keys of 1400 rounds) is still read and rewritten in the current version at once, its
// keys reported as of no use (legacyKeys) so that the accounts drop them.
// Records:
//   tag (0x412F in use, 0x4130 free), record length (header included, a multiple of 4),
//   data length, kind, the data, the name with its NUL, padding to the record length.
// RemDataMgr loads the file into memory at start, hands out named records of fixed size
// by the address of their data, and writes a changed record back to its place in the
// background context (FileSaver jobs, two ready ones and more on demand). A record made
// when no free one fits is an element of its own until its first write appends it to
// the file. A loaded file is checked record by record; the first bad record ends the
// usable part, which is kept, and the file is rewritten with it: into a new file that
// then replaces the current one, the current one kept as "<file>.bak". A current file
// that is missing, empty or has a wrong header is read from that backup, unless its
// records are all sound (only the header is damaged: they are kept).
// The chain of a load that clear or a new load forgets is kept while a saver posted
// before still names one of its elements or an account still holds one of its records
// (a login in flight may write to it; such writes reach no file), and freed as soon as
// neither is left: a store reloaded again and again holds at most the chains still in use.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#include "kest/platform/IFunction.hpp"
#include "kest/Status.hpp"
#include "kv/Mutex.hpp"

namespace kest {
namespace User {

constexpr uint16_t kRecordInUse = 0x412F;
constexpr uint16_t kRecordFree = 0x4130;
constexpr uint32_t kRemHeaderSize = 12;      // the first version's header
constexpr uint32_t kRemHeaderSizeV2 = 16;    // the 12 bytes (last one '2') and the key rounds
constexpr uint32_t kLegacyKeyRounds = 1400;  // the rounds of the keys in a first-version file
constexpr uint32_t kRecordHeaderSize = 8;
// The store's rewrite: the new file is written beside the current one, which is kept
// as the backup.
constexpr const char* kRemTempSuffix = ".tmp";
constexpr const char* kRemBackupSuffix = ".bak";

class RemDataMgr;

struct RemDataElement {
  RemDataElement* next = nullptr;
  uint32_t fileOffset = 0;  // 0 until the element is in the file
  uint32_t size = 0;
  unsigned char* records = nullptr;
};

class FileSaver : public IFunction {
 public:
  FileSaver(RemDataMgr& owner, bool pooled) : owner_(owner), pooled_(pooled) {}
  int32_t execute() override;

  RemDataElement* element = nullptr;
  uint32_t recordOffset = 0;  // within the element
  uint32_t generation = 0;    // of the chain the element belongs to
  std::atomic<bool> busy{false};

 private:
  RemDataMgr& owner_;
  bool pooled_;
};

class RemDataMgr {
 public:
  RemDataMgr();
  ~RemDataMgr();
  RemDataMgr(const RemDataMgr&) = delete;
  RemDataMgr& operator=(const RemDataMgr&) = delete;

  // The library's one store, made on first use and destroyed with its static objects.
  static RemDataMgr& instance();

  // Keeps the names, makes sure the device exists, loads the file. 0xC00003E7 when the
  // file did not start with the header (it is started anew).
  Status initialize(const char* fileName, const char* deviceName);
  // The data of the record of that name and kind, made when missing (zeroed); null
  // only when memory runs out. The caller holds the record's memory until it calls
  // releaseBuffer (it stays valid after a clear or a new load until then).
  unsigned char* createBuffer(const char* name, uint16_t kind, uint16_t dataLength);
  // The holder of a record from createBuffer no longer uses its memory.
  void releaseBuffer(const unsigned char* data);
  // Schedules the writing of the whole record; false when `data` is not a record's
  // data or the background context refused the job.
  bool persistBuffer(const unsigned char* data);
  // Runs `change` (which changes a record's data in place) under the store's lock: a
  // saver copies a record under the same lock, so it never reads bytes while they
  // change. The holder schedules the save afterwards (persistBuffer).
  template <class Change>
  void changeData(Change change) {
    KV::Core::MutexLock g(lock_);
    change();
  }
  // Frees a record in use and schedules its writing; false when it is not in use.
  bool deleteBuffer(const unsigned char* data);
  // Frees the record of that name and kind when there is one (never makes one).
  bool deleteRecord(const char* name, uint16_t kind);
  // Forgets every record and starts the file anew. The records' memory stays valid
  // while it is held (see releaseBuffer): accounts still held (a login in flight) may
  // write to it, and such writes reach no file.
  Status clear();

  // The round count of the password keys of this file: the file's own; a file made new
  // takes the count in use (the default, 600,000, unless a file loaded before named
  // another), and so does clear.
  uint32_t keyRounds() const { return keyRounds_.load(std::memory_order_relaxed); }
  // TRUE after a first-version file was loaded: its keys were made with fewer rounds.
  bool legacyKeys() const { return legacyKeys_.load(std::memory_order_relaxed); }
  const std::string& fileName() const { return fileName_; }
  const std::string& deviceName() const { return deviceName_; }
  // Savers made because both ready ones were busy (since construction).
  uint32_t extraSavers() const { return extraSavers_.load(); }
  // No saver posted and not yet ended: the store may go (a library's exit waits for it).
  bool idle() const { return inFlight_.load(std::memory_order_acquire) == 0; }
  uint32_t elementCount() const;
  // Forgotten chains not yet freed (a saver or a holder still names them).
  uint32_t retiredChains() const;

  // The library's store while it exists (null before its first use and after it went).
  static RemDataMgr* existing();

 private:
  friend class FileSaver;
  struct Found {
    RemDataElement* element;
    uint32_t offset;
  };
  // The records of the chain by name (in use) and by data address (all), and the free
  // ones, so that a lookup does not walk the chain: a start among many users stays
  // linear in their number. Under lock_.
  void index_();
  void note_(RemDataElement* e, uint32_t at);
  static std::string key_(uint16_t kind, const char* name);
  Status initFileDevice_();
  Status initFile_();
  Status writeHeader_(bool replace);
  // Writes the header and `records` to a new file and puts it in place of the current
  // one, which becomes the backup (with `keepBackup` the backup stays and the current
  // file, which failed its check, goes); on a failure the current file stays as it was.
  Status replaceFile_(const unsigned char* records, uint32_t length, bool keepBackup = false);
  void logDropped_(bool fromBackup, uint32_t droppedBytes);
  // A chain forgotten while still in use, with what still uses it.
  struct Retired {
    uint32_t generation;
    RemDataElement* first;
    uint32_t savers;   // posted and not yet ended
    uint32_t holders;  // records handed out and not yet released
    std::unordered_map<const unsigned char*, Found> byData;
  };
  // Forgets the chain: freed at once when nothing uses it, else kept as retired.
  void dropChain_();
  static void freeChain_(RemDataElement* e);
  // A saver of `generation` ended, or a holder of one of its records let go: a retired
  // chain that nothing uses any more is freed. Under lock_.
  void saverEnded_(uint32_t generation);
  void freeUnused_(size_t retiredIndex);
  bool findData_(const unsigned char* data, Found& out) const;
  void append_(RemDataElement* e);
  // Runs in the background context: writes one record (or logs the failure).
  void save_(RemDataElement* element, uint32_t recordOffset, uint32_t generation);

  std::string fileName_;
  std::string deviceName_;
  FileSaver savers_[2];
  RemDataElement* first_ = nullptr;
  RemDataElement* last_ = nullptr;
  std::unordered_map<std::string, Found> byName_;
  std::unordered_map<const unsigned char*, Found> byData_;
  std::vector<Found> free_;
  uint32_t generation_ = 0;    // of the chain in use, counted up by every drop
  uint32_t liveSavers_ = 0;    // savers posted for it and not yet ended
  uint32_t liveHolders_ = 0;   // its records handed out and not yet released
  std::vector<Retired> retired_;  // chains forgotten and still in use
  std::atomic<uint32_t> extraSavers_{0};
  std::atomic<uint32_t> keyRounds_;
  std::atomic<bool> legacyKeys_{false};
  std::atomic<uint32_t> inFlight_{0};  // savers posted and not yet ended
  mutable KV::Core::Mutex lock_;
};

// The record checks of a loaded file: the length of the usable records from `data`
// (records of at least 8 bytes, a multiple of 4, within what remains, with a known tag
// and the name's NUL inside the record).
uint32_t validRecordsLength(const unsigned char* data, uint32_t size);

}  // namespace User
}  // namespace kest
