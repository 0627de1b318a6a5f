// The pending alarm list of one alarm-list screen: its own copy of a core's pending
// alarms, filled once through the core's list handler (onEntry) and then kept current by
// the session-change events of its change filter. Unlike the core's list it formats each
// row's message with the screen's text system, has every message formatted again in a
// background job when the screen's language changes (refreshPresentation), counts its
// changes for the screen's paging, keeps no unacknowledged count and tells no observer.
// Rows are ProjectionRenderState, index 0 at the top of the screen.
//
// Concurrency: changes arrive in the event service's delivery context, the fill and the
// re-rendering job run in the communication service's background context; each of them
// changes the rows under the list lock (insertions and removals with the modifying flag
// set as well). The screen's cyclic task never waits for the lock: it reads and picks
// rows only inside a CyclicAccess, which tries the lock once and, when that fails or the
// list is being modified, gives the screen nothing for this cycle. Sessions picked for
// acknowledgement are held and acknowledged after the access has ended, so an
// acknowledgement whose change comes back into the list never meets a reader.
// Lock order: a core list's lock before this list's (the fill runs inside the core
// list's walk).
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/Status.hpp"
#include "kest/platform/IFunction.hpp"
#include "kest/text/TextSystem.hpp"
#include "kv/Mutex.hpp"
#include "lists/ListHandlerService.hpp"
#include "lists/ProjectionRenderState.hpp"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "session/ChangeFilter.hpp"
#include "support/AsyncResultImpl.hpp"

namespace kest {
namespace KsAlarm {

class ProjectedUIList final : public IAlarmListVisitor, private IFunction {
 public:
  // Up to 200 rows stay inline.
  using Rows = llvm::SmallVector<ProjectionRenderState, 200>;
  // Posts the list's re-rendering job with its result (the screen posts it as one of
  // its component's own jobs, so that the screen is not recycled under it).
  using JobPoster = llvm::function_ref<Status(IFunction* job, IAsyncResult* result)>;

  static constexpr int32_t INDEX_OUT_OF_RANGE = statusWord(0xC0901325u);
  static constexpr int32_t ACK_NOT_ALLOWED = ProjectionRenderState::ACK_NOT_ALLOWED;

  explicit ProjectedUIList(TextSystem& texts);
  ~ProjectedUIList() override;
  ProjectedUIList(const ProjectedUIList&) = delete;
  ProjectedUIList& operator=(const ProjectedUIList&) = delete;

  // The subscriber: attached, detached and given the core's registry and alarm service
  // by the screen.
  ChangeFilterBase& filter() { return filter_; }

  // One change of an event that passed the filter.
  void onSessionChanged(const SessionChanged& change, uint32_t access);
  // One row of the core's list (IAlarmListVisitor): copied to index 0 unless a row of
  // its session is there already. The core's list renders no messages, so the copy
  // keeps the text it has until the next re-rendering.
  void onEntry(const ProjectionRenderState& row) override;
  // Drops every row (background context): the core has gone, and the one that comes
  // fills the list anew.
  void clear();

  // Asks for every message to be formatted again in the background; false when nothing
  // was posted: a job is still queued or running, the last one was aborted, or the post
  // was refused (the result then reads failed, and the next call tries again).
  bool refreshPresentation(JobPoster post);
  // A re-rendering job has been posted and has not ended yet.
  bool refreshBusy() const;
  const Internal::AsyncResultImpl& refreshResult() const { return refresh_; }

  bool modifying() const { return modifying_.load(std::memory_order_acquire); }
  uint32_t changeCount() const { return changeCount_.load(std::memory_order_acquire); }
  // Moves, under the lock, with every change of the rows' number or order (an insert, a
  // removal, a copy of the fill, the clearing); with changeCount() unchanged as well, a
  // screen knows without the lock that the rows it last read stand as they were.
  uint32_t rowsVersion() const { return rowsVersion_.load(std::memory_order_acquire); }

  // The screen's reading in its cyclic task. Valid while ok(); everything below reads
  // the rows as they stand and never waits.
  class CyclicAccess {
   public:
    explicit CyclicAccess(ProjectedUIList& list)
        : list_(list), locked_(list.lock_.tryLock()), ok_(locked_ && !list.modifying()) {}
    ~CyclicAccess() {
      if (locked_) list_.lock_.unlock();
    }
    CyclicAccess(const CyclicAccess&) = delete;
    CyclicAccess& operator=(const CyclicAccess&) = delete;

    bool ok() const { return ok_; }
    uint32_t size() const { return static_cast<uint32_t>(list_.rows_.size()); }
    // renderer(row) for rows first .. first+count-1, renderer(nullptr) past the end;
    // each call fills the renderer's next position.
    template <class Renderer>
    void copy(Renderer& renderer, uint32_t first, uint32_t count) const {
      const uint32_t n = size();
      for (uint32_t k = 0; k < count; ++k) {
        const uint32_t i = first + k;
        renderer(i >= first && i < n ? &list_.rows_[i] : nullptr);
      }
    }
    // renderer(row at index) or renderer(nullptr) past the end.
    template <class Renderer>
    void copyAtIndex(Renderer& renderer, uint32_t index) const {
      renderer(index < size() ? &list_.rows_[index] : nullptr);
    }
    // The session of the row at `index`, held for acknowledging once the access has
    // ended: 0, INDEX_OUT_OF_RANGE, or ACK_NOT_ALLOWED when the row lacks the right.
    Status pick(uint32_t index, Ref<AlarmSession>& session) const;
    // The same for the row of a session id: INDEX_OUT_OF_RANGE when no row holds it.
    Status pickById(uint32_t sessionId, Ref<AlarmSession>& session) const;
    // Appends the sessions of every row that may be acknowledged.
    template <class Sessions>
    void pickAll(Sessions& sessions) const {
      for (const ProjectionRenderState& row : list_.rows_)
        if ((row.access & 2u) != 0 && row.session) sessions.push_back(row.session);
    }

   private:
    ProjectedUIList& list_;
    bool locked_;
    bool ok_;
  };

  // For tests and the pending rows' walks of the screen's tests.
  KV::Core::Mutex& lock() { return lock_; }
  const Rows& rows() const { return rows_; }

 private:
  // The re-rendering job (IFunction), in the background context.
  int32_t execute() override;

  void insert_(const SessionChanged& change, uint32_t access);
  bool updateList_(const SessionChanged& change);
  void remove_(const SessionChanged& change);
  int32_t find_(uint32_t sessionId) const;

  ChangeFilter<ProjectedUIList> filter_;
  std::atomic<bool> modifying_{false};
  std::atomic<uint32_t> changeCount_{0};
  std::atomic<uint32_t> rowsVersion_{0};
  TextSystem& texts_;
  KV::Core::Mutex lock_;
  Rows rows_;
  Internal::AsyncResultImpl refresh_;
  bool refreshPosted_ = false;  // the screen's task only: a job was posted since the last final state
};

}  // namespace KsAlarm
}  // namespace kest
