// The methods of a core's web view.
#include "view/View.hpp"
#include "service/CategoryMap.hpp"
#include "service/CoreAlarmService.hpp"
#include "session/AtomicSessionState.hpp"
#include "support/KeyValueTextArguments.hpp"

namespace kest {
namespace KsAlarm {

// Only these two bits decide the code; any other bit in the state word is ignored.
int32_t viewStateCode(uint32_t state) {
  const bool active = (state & AtomicSessionState::ACTIVE) != 0;
  const bool acknowledged = (state & AtomicSessionState::ACKNOWLEDGED) != 0;
  if (active) return acknowledged ? 2 : 1;
  return acknowledged ? 0 : 3;
}

namespace {

// The text must not be null, since strlen reads it; the length passed on excludes the NUL.
void text(View::IDataSet& entry, const char* t) {
  entry.setValue(View::Value::fromText(t, static_cast<uint32_t>(std::strlen(t))));
}

// Writes one row of the pending list as a record.
class ListRenderer {
 public:
  explicit ListRenderer(View::IDataSet& out) : out_(out) {}
  void operator()(const ProjectionRenderState& row) {
    AlarmSession* s = row.session.get();
    // A row without a session is skipped before beginRecord, so no empty or half-open record
    // reaches the output.
    if (s == nullptr) return;
    const PropertySet& ps = s->properties();
    out_.beginRecord();
    out_.member("ins").setValue(View::Value::fromUnsigned(row.sessionId));
    text(out_.member("nam"), s->nameText());
    char scope[256];
    s->copyContextPath(scope, sizeof scope);
    text(out_.member("sco"), scope);
    if (row.values) {
      KeyValueTextArgumentProvider arguments(*row.values);
      out_.member("mes").setText(ps.message.c_str(), arguments);
    } else {
      out_.member("mes").setText(ps.message.c_str());
    }
    out_.member("cod").setValue(View::Value::fromUnsigned(ps.code));
    out_.member("sev").setValue(View::Value::fromUnsigned(ps.severity));
    text(out_.member("ad1"), ps.additionalInformation1.c_str());
    text(out_.member("ad2"), ps.additionalInformation2.c_str());
    // The state is asked of the session while the record is written, whereas id, values and time
    // come from the row.
    out_.member("sta").setValue(View::Value::fromSigned(viewStateCode(s->getState())));
    const int64_t ms = static_cast<int64_t>(row.time.timeSinceEpoch().count());
    // Splits milliseconds into seconds and nanoseconds: 1700000000123 becomes 1700000000 and
    // 123000000. The largest remainder, 999, gives 999000000, which fits 32 bits.
    out_.member("tim").setTime(static_cast<uint32_t>(ms / 1000), static_cast<uint32_t>(ms % 1000) * 1000000u, 1);
    // The category stays in a named local because the StringRef taken from it does not own its
    // characters.
    const CategoryName category = ps.categoryMap.getCategory(ps.severity, ps.code);
    const llvm::StringRef name = category.text();
    // A default StringRef has a null data pointer, so an empty text with size 0 stands in for it.
    out_.member("cat").setValue(View::Value::fromText(name.data() != nullptr ? name.data() : "",
                                                      static_cast<uint32_t>(name.size())));
    out_.endRecord();
  }

 private:
  View::IDataSet& out_;
};

class CategoryNameVisitor final : public ICategoryNameVisitor {
 public:
  explicit CategoryNameVisitor(View::IDataSet& out) : out_(out) {}
  // Writes each name straight into the list that GetCategoryList has begun. Nothing is filtered
  // here, so a name reported by two cores appears twice.
  void visitCategoryName(llvm::StringRef name) override {
    out_.setValue(View::Value::fromText(name.data(), static_cast<uint32_t>(name.size())));
  }

 private:
  View::IDataSet& out_;
};

class HandlerServiceFinder final : public IServiceCallback {
 public:
  explicit HandlerServiceFinder(View::IDataSet& out) : out_(out) {}
  void onService(KV::IAbstractService* service) override {
    // The interface check must come before the static_cast below, which verifies nothing itself.
    if (service == nullptr || !kest::Internal::offers<IAlarmHandlerService>(*service)) return;
    CategoryNameVisitor names(out_);
    static_cast<IAlarmHandlerService*>(service)->getCategoryMapping().getCategoryNameList(names);
  }

 private:
  View::IDataSet& out_;
};

// Finds the row of a session id and acknowledges it when the row has the right to.
class AcknowledgeRow {
 public:
  explicit AcknowledgeRow(uint32_t id) : id_(id) {}
  // The walk cannot be stopped from here, so found_ makes the remaining rows pass without effect
  // and acknowledge is called at most once. A match counts as found even if acknowledging fails;
  // status_ then holds the failure.
  void operator()(const ProjectionRenderState& row) {
    if (found_ || row.sessionId != id_) return;
    found_ = true;
    status_ = row.acknowledge();
  }
  bool found() const { return found_; }
  int32_t status() const { return status_; }

 private:
  uint32_t id_;
  bool found_ = false;
  int32_t status_ = 0;
};

}  // namespace

// Climbs from the handler's registry to its parent and visits the handler services there, so the
// names of sibling cores are included. If a step of the climb yields null, the request still
// returns 0 but writes nothing, not even an empty list.
int32_t GetCategoryList::onRequest(View::IDataGet&, View::IDataSet& output) {
  Tavik::Pointer<IAlarmHandlerService> handler = handler_.lock();
  if (!handler) return 0;
  Tavik::Pointer<IRegistry> registry = handler->parent();
  if (!registry) return 0;
  Tavik::Pointer<IRegistry> parent;
  registry->parent(parent);
  if (!parent) return 0;
  output.beginList();
  HandlerServiceFinder finder(output);
  parent->visitServices(IAlarmHandlerService::id_, &finder, 1);
  output.endList();
  return 0;
}

// The four list methods keep a reference to the list, so it must outlive the view. The two service
// references are filled later by the setters.
CoreView::CoreView(ProjectedList& list)
    : updateCount_(list), alarmList_(list), acknowledge_(list), acknowledgeAll_(list) {}

CoreView::~CoreView() = default;

void CoreView::setAlarmHandlerService(IAlarmHandlerService* handler) { categories_.handler().assign(handler); }

// Needs the full CoreAlarmService type for the conversion to IVigilService; the header only
// declares it. Until a core is set, SetAcknowledge answers SERVICE_MISSING.
void CoreView::setCoreAlarmService(CoreAlarmService* core) { acknowledge_.core().assign(core); }

// The server receives the addresses of member objects, so the view must stay alive until
// unregister has removed them. Removal goes by the same registry.
void CoreView::doRegisterMethods(const Tavik::Pointer<IViewService>& server, const Tavik::Pointer<IRegistry>& registry) {
  server->addGetMethod(registry.get(), "GetUpdateCount", &updateCount_, 0);
  server->addGetMethod(registry.get(), "GetAlarmList", &alarmList_, 0);
  server->addGetMethod(registry.get(), "GetCategoryList", &categories_, 0);
  server->addSetMethod(registry.get(), "SetAcknowledge", &acknowledge_);
  server->addSetMethod(registry.get(), "SetAcknowledgeAll", &acknowledgeAll_);
}

int32_t CoreView::GetUpdateCountMethod::onRequest(View::IDataGet&, View::IDataSet& output) {
  output.setValue(View::Value::fromUnsigned(list_.updateCount()));
  return 0;
}

int32_t CoreView::GetAlarmListMethod::onRequest(View::IDataGet&, View::IDataSet& output) {
  // The list is begun and ended outside the walk, so a core without pending alarms answers with an
  // empty list.
  output.beginList();
  ListRenderer renderer(output);
  list_.copyAll(renderer);
  output.endList();
  return 0;
}

// Failures travel in the result, not in the return value, which is 0 on every path. Each early
// exit must call end() itself to close the result.
int32_t CoreView::SetAcknowledgeMethod::onRequest(View::IDataGet& input, View::IResult& result) {
  input.begin();
  result.begin();
  const uint32_t id = View::integerArgument(input, "ins");
  Tavik::Pointer<IVigilService> core = core_.lock();
  if (!core) {
    result.fail(ViewStatus::SERVICE_MISSING);
    result.end();
    return 0;
  }
  IAlarmSession* session = nullptr;
  // This lookup only tells an unknown session from one that may not be acknowledged; the
  // acknowledgement itself goes through the list's row.
  if (core->findSessionById(id, &session, IVigilService::OWNED_BY_CORE) < 0 || session == nullptr) {
    result.fail(ViewStatus::ALARM_NOT_ACTIVE);
    result.end();
    return 0;
  }
  // Gives back the reference from the lookup, as only the session's existence mattered. It must
  // stay behind the null check above.
  session->release();
  // Only a row of the core's list that may acknowledge the session does.
  AcknowledgeRow ack(id);
  list_.copyAll(ack);
  // Not found also covers a session that has no row in the list or whose row went away between the
  // lookup and the walk.
  if (!ack.found() || ack.status() < 0) result.fail(ViewStatus::ACK_NOT_ALLOWED);
  result.end();
  return 0;
}

int32_t CoreView::SetAcknowledgeAllMethod::onRequest(View::IDataGet&, View::IResult& result) {
  result.begin();
  list_.acknowledgeAll();
  result.end();
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
