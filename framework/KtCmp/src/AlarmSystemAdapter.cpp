// The component alarm adapter: binding a reported alarm factory's service, and the
// alarm operations over the bound service (by name for the alarm component, by index
// for the basic alarm system).
#include "kest/AlarmSystemAdapter.hpp"
#include "kest/alarm/VigilService.hpp"
#include "kest/platform/IAlarmService.hpp"

namespace kest {

// The registry holds this adapter as a listener by address, so the registration is withdrawn
// before the object goes away. An adapter that was never attached has nothing to undo.
AlarmSystemAdapter::~AlarmSystemAdapter() {
  if (registry_ != nullptr) registry_->removeListener(this);
}

// Binds once: a second call returns -1 and keeps the first registry, even when the same one is
// passed again.
Status AlarmSystemAdapter::attachTo(IRegistry* registry) {
  if (registry == nullptr) return Code::NULL_ARGUMENT;
  if (registry_ != nullptr) return -1;
  // Set before the listener is added, because onService ignores factories while registry_ is null.
  registry_ = registry;
  registry->addListener(this);
  return 0;
}

void AlarmSystemAdapter::assign_(IService* service) {
  if (service == nullptr) {
    service_.onService(service_.lock().get());
    return;
  }
  service_.assign(service);
}

// A basic alarm factory is taken whenever it is reported and replaces a service already bound; the
// other kind is taken only while nothing is bound. basic_ records which interface the bound
// service has, and every alarm operation branches on it.
void AlarmSystemAdapter::onService(KV::IAbstractService* service) {
  if (service == nullptr) return;
  if (service->hasInterface(IAlarmFactory::id_)) {
    if (registry_ == nullptr) return;
    // count_ is the number of Alarm objects constructed so far, so alarms declared after this call
    // are not included in the size passed here.
    IAlarmService* s = static_cast<IAlarmFactory*>(service)->createAlarmService(registry_, count_);
    basic_ = true;
    assign_(s);
    return;
  }
  if (service->hasInterface(IVigilFactory::id_) && service_.empty()) {
    if (registry_ == nullptr) return;
    IVigilService* s = static_cast<IVigilFactory*>(service)->createAlarmService(registry_);
    basic_ = false;
    assign_(s);
  }
}

namespace {
// The bound service as the kind the adapter holds, counted for the call; empty otherwise.
template <class I>
Tavik::Pointer<I> as(const Tavik::Pointer<IService>& s) {
  return serviceCast<I>(s);
}
}  // namespace

Alarm::Alarm(AlarmSystemAdapter& adapter, uint32_t index, const char* name)
    : adapter_(adapter), index_(index), name_(name != nullptr ? name : "") {
  ++adapter_.count_;
}

void Alarm::set() {
  // The local pointer keeps the service for the length of the call. With no service bound the
  // request is dropped, not stored for later.
  Tavik::Pointer<IService> s = adapter_.service_.lock();
  if (!s) return;
  if (adapter_.basic_) {
    if (auto b = as<IAlarmService>(s)) b->setAlarm(index_);
  } else if (auto v = as<IVigilService>(s)) {
    uint32_t id = 0;
    v->createOrSetExisting(name_.c_str(), &id, nullptr);
  }
}

void Alarm::reset() {
  Tavik::Pointer<IService> s = adapter_.service_.lock();
  if (!s) return;
  if (adapter_.basic_) {
    if (auto b = as<IAlarmService>(s)) b->resetAlarm(index_);
  } else if (auto v = as<IVigilService>(s)) {
    IAlarmSession* session = nullptr;
    // A session found by name comes with a count that is given back below; an unknown name leaves
    // nothing to reset.
    if (v->findSessionByName(name_.c_str(), &session, 0) >= 0 && session != nullptr) {
      session->reset();
      session->release();
    }
  }
}

void Alarm::setDiscrete() {
  Tavik::Pointer<IService> s = adapter_.service_.lock();
  if (!s) return;
  if (adapter_.basic_) {
    if (auto b = as<IAlarmService>(s)) {
      b->setAlarm(index_);
      b->resetAlarm(index_);
    }
  } else if (auto v = as<IVigilService>(s)) {
    IAlarmSession* session = nullptr;
    // Unlike set(), which reuses an existing alarm of this name, each call raises a new one and
    // resets it at once through its own session.
    if (v->createAndSetNew(name_.c_str(), &session) >= 0 && session != nullptr) {
      session->reset();
      session->release();
    }
  }
}

// The builder stays null for the basic system, without a service or when creation fails;
// AlarmBuilder::set then takes its fallback path.
AlarmBuilder Alarm::create() {
  IAlarmBuilder* builder = nullptr;
  Tavik::Pointer<IService> s = adapter_.service_.lock();
  if (s && !adapter_.basic_) {
    if (auto v = as<IVigilService>(s)) {
      if (v->create(name_.c_str(), &builder, nullptr) < 0) builder = nullptr;
    }
  }
  AlarmBuilder b(adapter_, *this, builder);
  // The count goes from 1 at creation to 2 in the AlarmBuilder constructor and back to 1 here.
  if (builder != nullptr) builder->release();  // the AlarmBuilder holds its own count
  return b;
}

AlarmBuilder::AlarmBuilder(AlarmSystemAdapter& adapter, const Alarm& alarm, IAlarmBuilder* builder)
    : adapter_(adapter), alarm_(alarm), builder_(builder) {
  if (builder_ != nullptr) builder_->addRef();
}

// Copies share one underlying builder, each with its own count, so values attached through one
// copy reach the alarm that another sets.
AlarmBuilder::AlarmBuilder(const AlarmBuilder& o)
    : adapter_(o.adapter_), alarm_(o.alarm_), builder_(o.builder_), text_(o.text_) {
  if (builder_ != nullptr) builder_->addRef();
}

AlarmBuilder::~AlarmBuilder() {
  if (builder_ != nullptr) builder_->release();
}

AlarmBuilder AlarmBuilder::attach_(const AlarmInfo<const char*>& info) {
  if (info.value != nullptr) {
    if (builder_ != nullptr) builder_->attachString(info.name, info.value);
    // Only the first non-null string becomes the basic system's text: attaching "A" and then "B"
    // leaves "A". The pointer is kept, not the characters, so the string must live until set().
    if (text_ == nullptr) text_ = info.value;
  }
  return *this;
}

AlarmBuilder AlarmBuilder::attach_(const AlarmInfo<int32_t>& info) {
  // Without a builder the number is dropped; only strings have a fallback in text_.
  if (builder_ != nullptr) builder_->attachInt32(info.name, info.value);
  return *this;
}

AlarmBuilder AlarmBuilder::attach_(const AlarmInfo<uint32_t>& info) {
  if (builder_ != nullptr) builder_->attachUInt32(info.name, info.value);
  return *this;
}

AlarmBuilder AlarmBuilder::attach_(const AlarmInfo<double>& info) {
  if (builder_ != nullptr) builder_->attachFloat64(info.name, info.value);
  return *this;
}

AlarmBuilder AlarmBuilder::linkLogEvent_(const Log::EventRef& event) {
  if (builder_ != nullptr) builder_->linkLogEvent(event);
  return *this;
}

void AlarmBuilder::set() {
  if (builder_ != nullptr) {
    builder_->set();
    return;
  }
  Tavik::Pointer<IService> s = adapter_.service_.lock();
  if (!s) return;
  if (adapter_.basic_) {
    if (auto b = serviceCast<IAlarmService>(s)) {
      if (text_ != nullptr) b->setAlarmText(alarm_.index(), text_);
      else b->setAlarm(alarm_.index());
    }
  } else {
    // Reached without a builder on the named service: the alarm is raised by name alone, without
    // the attached values.
    const_cast<Alarm&>(alarm_).set();
  }
}

}  // namespace kest
