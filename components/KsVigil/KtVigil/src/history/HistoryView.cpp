// The methods of a history's web view.
#include "history/HistoryView.hpp"
#include <cstring>
#include "history/StateTransition.hpp"
#include "support/KeyValueTextArguments.hpp"

namespace kest {
namespace KsAlarm {

namespace {

// A default StringRef has null data and size 0; the empty literal keeps a null pointer from
// reaching fromText.
void text(View::IDataSet& entry, llvm::StringRef t) {
  entry.setValue(View::Value::fromText(t.data() != nullptr ? t.data() : "", static_cast<uint32_t>(t.size())));
}

// Writes one history entry as a record.
class HistoryListRenderer {
 public:
  explicit HistoryListRenderer(View::IDataSet& out) : out_(out) {}
  void render(const SerializedChange* c, uint32_t transactionId) {
    out_.beginRecord();
    out_.member("RecordIndex").setValue(View::Value::fromUnsigned(transactionId));
    out_.member("ins").setValue(View::Value::fromUnsigned(c->instanceId));
    const llvm::StringRef full(c->name);
    const size_t dot = full.rfind('.');
    // The name is cut at its last dot: "Plant.Line1.Motor" gives nam "Motor" and sco
    // "Plant.Line1"; a name without a dot goes whole into nam, with an empty sco.
    const bool split = dot != llvm::StringRef::npos;
    // The texts are handed over with their length, so the parts need no copies.
    text(out_.member("nam"), split ? full.substr(dot + 1) : full);
    text(out_.member("sco"), split ? full.substr(0, dot) : llvm::StringRef(""));
    out_.member("sev").setValue(View::Value::fromUnsigned(c->severity));
    out_.member("cod").setValue(View::Value::fromUnsigned(c->code));
    if (c->values) {
      KeyValueTextArgumentProvider arguments(*c->values);
      out_.member("mes").setText(c->message.c_str(), arguments);
    } else {
      out_.member("mes").setText(c->message.c_str());
    }
    text(out_.member("ad1"), c->additionalInformation1);
    text(out_.member("ad2"), c->additionalInformation2);
    // The entry holds only the kind of change, so both states are derived from it here, starting
    // from NONE.
    AlarmState::Enum before = AlarmState::NONE, after = AlarmState::NONE;
    assignStateTransition(before, after, c->kind);
    out_.member("sto").setValue(View::Value::fromSigned(before));
    out_.member("stn").setValue(View::Value::fromSigned(after));
    // Milliseconds are split into seconds and nanoseconds: 1700000000123 becomes 1700000000 and
    // 123000000. The remainder is at most 999, so the product fits 32 bits.
    const uint64_t ms = static_cast<uint64_t>(c->time);
    out_.member("tim").setTime(static_cast<uint32_t>(ms / 1000), static_cast<uint32_t>(ms % 1000) * 1000000u, 0);
    text(out_.member("cat"), c->category);
    out_.endRecord();
  }

 private:
  View::IDataSet& out_;
};

}  // namespace

// Deregisters through setList, so a list still set here must not have been destroyed before the
// view.
HistoryView::~HistoryView() { setList(nullptr); }

// Leaves the old list before joining the new one, so the view listens to one list at most through
// this call. The history method keeps its own copy of the pointer, which has to change together
// with list_. The update count keeps its last value until the new list reports a change.
void HistoryView::setList(HistoryList* list) {
  if (list_ != nullptr) list_->removeChangeListener(*this);
  list_ = list;
  history_.list = list;
  if (list_ != nullptr) list_->addChangeListener(*this);
}

// The server gets pointers to members of this view, so the view must outlive any call through
// them.
void HistoryView::doRegisterMethods(const Tavik::Pointer<IViewService>& server,
                                    const Tavik::Pointer<IRegistry>& registry) {
  server->addGetMethod(registry.get(), "GetUpdateCount", &updateCount_, 0);
  server->addGetMethod(registry.get(), "GetAlarmHistory", &history_, 0);
  server->addGetMethod(registry.get(), "GetCategoryList", &categories_, 0);
}

// Relaxed order is enough because the count stands alone: no other data is read on the strength of
// it.
int32_t HistoryView::GetHistoryUpdateCountMethod::onRequest(View::IDataGet&, View::IDataSet& output) {
  output.setValue(View::Value::fromUnsigned(value.load(std::memory_order_relaxed)));
  return 0;
}

int32_t HistoryView::GetHistoryListMethod::onRequest(View::IDataGet& input, View::IDataSet& output) {
  const uint32_t from = View::integerArgument(input, "FromRecordIndex");
  const uint32_t to = View::integerArgument(input, "ToRecordIndex");
  output.beginList();
  // Without a list the answer is still a well-formed empty list with status 0.
  if (list != nullptr) {
    HistoryListRenderer renderer(output);
    list->renderSync(renderer, from, to);
  }
  output.endList();
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
