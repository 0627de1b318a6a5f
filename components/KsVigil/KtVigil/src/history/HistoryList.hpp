// The history list "kest.Vigil.HistoryListHandler": a RAM copy of every change the
// alarm history stores, newest first, that mirrors the storage (filled by replaying the
// stored entries, then by every recorded change; entries the storage dropped are
// dropped here as well). On it the list keeps projections, one per display language,
// each holding the formatted message of every entry, which the history screens read
// page by page from their cyclic task; it tells change listeners (the web view) the
// newest transaction id, walks a range of ids for the web view's rendering, and offers
// its entries as the query source "StoredAlarms", told of every change it takes in.
//
// Locks: the history service calls in with its own lock held, so the list never calls
// the history service while it holds the list lock (order: history, list; the listener
// lock only after the list lock is released). Calls from a cyclic task never wait:
// a busy list lock gives an absent render state and FALSE from the visits.
//
// Slot orders:
// - IAlarmHistoryListService: the IService operations, then getProjectionRenderState,
//   refreshProjection, iterateProjection, getProjection, addProjection,
//   removeProjection, then the refresh with new text options, then changeCount.
// - IProjectionVisitor, IChangeListener: the two destructor slots, then onEntry,
//   onChanged.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>
#include "history/AlarmHistoryService.hpp"
#include "history/HistoricEvent.hpp"
#include "history/SerializedChange.hpp"
#include "history/StoredQuerySource.hpp"
#include "kest/Service.hpp"
#include "kest/text/TextSystem.hpp"
#include "kv/Mutex.hpp"
#include "llvm/ADT/SmallVector.h"

namespace kest {
namespace KsAlarm {

class IProjectionVisitor {
 public:
  virtual ~IProjectionVisitor() {}
  // A null change and "" for an index without entry (or an unknown projection).
  virtual void onEntry(const SerializedChange* change, const char* message) = 0;
};

class IChangeListener {
 public:
  virtual ~IChangeListener() {}
  // The newest transaction id, 0 for an empty list.
  virtual void onChanged(unsigned long transactionId) = 0;
};

// What a screen needs to know before it pages: the number of entries, whether the
// projection's messages changed since its last iteration, and the list's change count
// as it stood then.
struct ProjectionSummary {
  uint32_t count = 0;
  bool changed = false;
  uint32_t changeCount = 0;
};

class IAlarmHistoryListService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xD6162D65u};

  // Absent for an unknown handle or a busy list lock; never waits.
  virtual std::optional<ProjectionSummary> getProjectionRenderState(unsigned long handle) = 0;
  virtual void refreshProjection(unsigned long handle) = 0;
  // FALSE without visiting when the list lock is busy; never waits.
  virtual bool iterateProjection(unsigned long handle, unsigned long first, unsigned long count,
                                 IProjectionVisitor& visitor) = 0;
  virtual bool getProjection(unsigned long handle, unsigned long index, IProjectionVisitor& visitor) = 0;
  virtual unsigned long addProjection(TextSystem& texts) = 0;
  virtual bool removeProjection(unsigned long handle) = 0;
  // Gives the projection's text system these options and formats every message again,
  // all under the list lock (waits for it), so that no message is formatted while the
  // options change; FALSE for an unknown projection.
  virtual bool refreshProjection(unsigned long handle, const TextOptions& options) = 0;
  // Moves, under the list lock, with every change of the entries or of a projection's
  // messages; read without the lock and never waits. With the count as a render state
  // gave it, a screen knows that nothing changed since.
  virtual uint32_t changeCount() const = 0;
};

class HistoryList final : public ServiceBase<IAlarmHistoryListService>, public IHistoryObserver {
 public:
  static constexpr const char* NAME = "kest.Vigil.HistoryListHandler";

  HistoryList();
  ~HistoryList() override;

  std::optional<ProjectionSummary> getProjectionRenderState(unsigned long handle) override;
  void refreshProjection(unsigned long handle) override;
  bool iterateProjection(unsigned long handle, unsigned long first, unsigned long count,
                         IProjectionVisitor& visitor) override;
  bool getProjection(unsigned long handle, unsigned long index, IProjectionVisitor& visitor) override;
  unsigned long addProjection(TextSystem& texts) override;
  bool removeProjection(unsigned long handle) override;
  bool refreshProjection(unsigned long handle, const TextOptions& options) override;
  uint32_t changeCount() const override { return changes_.load(std::memory_order_acquire); }

  // Forgets the entries and fills the list from the history (replay, then live).
  Status listenTo(IAlarmHistoryService& history);
  Status stopListening();
  void addChangeListener(IChangeListener& listener);
  void removeChangeListener(IChangeListener& listener);

  // Calls renderer.render(const SerializedChange*, uint32_t id) for every entry whose id
  // lies in [to, from], newest first. Waits for the list lock.
  template <class Renderer>
  void renderSync(Renderer& renderer, uint32_t from, uint32_t to) {
    lock_.acquire();
    auto it = entries_.begin();
    while (it != entries_.end() && eventNewerThan_(*it, from)) ++it;
    for (; it != entries_.end() && it->transactionId >= to; ++it) renderer.render(&it->change, it->transactionId);
    lock_.release();
  }

  void onNewTransaction(uint32_t transactionId, const SerializedChange& change, uint32_t oldestId) override;
  void onClearHistory() override;

  // Read-outs for diagnostics and tests (taken without the lock).
  size_t size() const { return entries_.size(); }
  const HistoricEvent& entry(size_t i) const { return entries_[i]; }
  StoredQuerySource& storedSource() { return stored_; }
  // For tests: holds the list lock as another context would.
  KV::Core::Semaphore& lockForTest() { return lock_; }

 private:
  struct Projection {
    explicit Projection(TextSystem& t) : texts(t) {}
    TextSystem& texts;
    std::deque<std::string> messages;
    bool changed = true;
  };

  static bool eventNewerThan_(const HistoricEvent& e, uint32_t id) { return e.transactionId > id; }
  Projection* find_(unsigned long handle) const;  // with the lock held
  void visit_(const Projection* p, unsigned long index, IProjectionVisitor& visitor) const;
  void emptyProjections_();                       // with the lock held
  void reformat_(Projection& p);                  // with the lock held
  uint32_t newestId_() const { return entries_.empty() ? 0 : entries_.front().transactionId; }
  void notify_(uint32_t newest);
  void changed_() { changes_.fetch_add(1, std::memory_order_acq_rel); }  // with the lock held

  KV::Core::Semaphore lock_;
  std::atomic<uint32_t> changes_{0};
  std::deque<HistoricEvent> entries_;
  std::vector<Projection*> projections_;
  WeakServiceRef<IAlarmHistoryService> source_;
  KV::Core::Mutex listenerLock_;
  llvm::SmallVector<IChangeListener*, 1> listeners_;
  StoredQuerySource stored_;
};

}  // namespace KsAlarm
}  // namespace kest
