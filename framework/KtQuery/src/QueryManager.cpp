// Reading the query section: a dispatcher over three visitors (the query's own
// properties, its SELECT part, its WHERE part) that builds one PvQuery per query
// group, reports faulty parts and queries, and registers change notifications.
#include "kest/query/QueryManager.hpp"
#include <string>
#include "kest/EventArgs.hpp"
#include "kest/Log.hpp"
#include "zr/iec.h"

namespace kest {
namespace {

constexpr const char* kSource = "KsQuery";
constexpr const char* kBlanks = " \t\n\v\f\r";

// A part event for `status` with the text attached (none when null), sent at once.
Log::Result partFailure(long status, const char* attached) {
  Log::EventRef e = Log::event(status, kSource);
  Internal::sendWith(e, attached);
  return Log::Result(status, e);
}

// The constant of a condition, typed from its "Value" text.
QueryVariant typedConstant(const std::string& text) {
  llvm::StringRef t = llvm::StringRef(text).trim(kBlanks);
  bool digits = !t.empty();
  for (size_t i = t.startswith("-") ? 1 : 0; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') digits = false;
  if (digits && t.size() > (t.startswith("-") ? 1u : 0u)) {
    if (t.startswith("-")) {
      long long v = 0;
      if (!t.getAsInteger(10, v) && v >= -2147483648LL && v <= 2147483647LL)
        return QueryVariant::fromSigned(static_cast<int32_t>(v));
    } else {
      unsigned long long v = 0;
      if (!t.getAsInteger(10, v) && v <= 4294967295ULL)
        return QueryVariant::fromUnsigned(static_cast<uint32_t>(v));
    }
  }
  LREAL real = 0;
  if (iec_str2double(text.c_str(), &real) == 0) return QueryVariant::fromReal(real);
  return QueryVariant::fromText(text.c_str());  // copied by addCondition
}

class VisitorDispatcher : public IConfigVisitor {
 public:
  VisitorDispatcher(IQueryHandler& handler, llvm::SmallVectorImpl<QueryManager::QueryInfo>& queries,
                    QueryPvReferenceServer& server, const char* registry)
      : handler_(handler), queries_(queries), server_(server), registry_(registry ? registry : "") {}

  bool enterGroup(const char* name) override {
    ++depth_;
    llvm::StringRef n(name ? name : "");
    if (depth_ >= 2) {
      if (result_.status().failed()) return refuse_();
      if (n == "SELECT") {
        target_ = Target::Select;
        selectDepth_ = depth_;
        return true;
      }
      if (n == "WHERE") {
        target_ = Target::Where;
        whereDepth_ = depth_;
        where_.depth = 1;
        return true;
      }
    }
    switch (target_) {
      case Target::Query:
        if (!query_) query_ = Tavik::Pointer<PvQuery>(new PvQuery());
        return true;
      case Target::Select:
        if (select_.failure.status().failed()) return refuse_();
        select_.group = n;
        select_.column.clear();
        select_.pv.clear();
        return true;
      case Target::Where:
        if (where_.failure.status().failed()) return refuse_();
        if (++where_.depth == 2) {
          where_.group = n;
          where_.comparator = QueryFilter::NONE;
          where_.column.clear();
          where_.value.clear();
          where_.hasPv = false;
          where_.pv.reset();
        }
        return true;
    }
    return true;
  }

  bool property(IConfigProperty& p) override {
    if (depth_ == 0 || !query_) return true;  // outside every query group
    llvm::StringRef name(p.name() ? p.name() : "");
    const char* text = p.getText("");
    if (!text) text = "";
    switch (target_) {
      case Target::Query:
        if (name == "Name") {
          queryName_ = text;
        } else if (name == "Source") {
          query_->setSource(text);
        } else if (name == "UpdateMode") {
          updateMode_ = p.getInt32(0);
        } else if (name == "Update" && *text) {
          update_ = server_.getPvReference(text);
          if (update_->type() != ZR_IEC_UDINT && !queryFailure_.status().failed())
            queryFailure_ = partFailure(QueryCode::UPDATE_NOT_UDINT, text);
        }
        return true;
      case Target::Select:
        if (name == "Column") select_.column = text;
        else if (name == "PV") select_.pv = text;
        return true;
      case Target::Where:
        if (where_.depth == 1) {
          if (name == "Connect") connect_ = text;
        } else if (name == "Column") {
          where_.column = text;
        } else if (name == "Operator") {
          where_.comparator = QueryFilter::comparatorFromWord(text);
        } else if (name == "Value") {
          where_.value = text;
        } else if (name == "PV") {
          where_.hasPv = true;
          where_.pv = server_.getPvReference(text);
        }
        return true;
    }
    return true;
  }

  bool leaveGroup() override {
    --depth_;
    if (target_ == Target::Select && depth_ == selectDepth_ - 1) {
      partEnded_(select_.failure);
    } else if (target_ == Target::Where && depth_ == whereDepth_ - 1) {
      where_.depth = 0;
      if (!where_.failure.status().failed() && query_ && !query_->setLogic(connect_))
        where_.failure = partFailure(QueryCode::LOGIC_FAULTY, nullptr);
      partEnded_(where_.failure);
    } else if (target_ == Target::Select) {
      completeColumn_();
    } else if (target_ == Target::Where) {
      if (--where_.depth == 1) completeCondition_();
    }
    if (depth_ == 0) queryEnded_();
    return true;
  }

 private:
  enum class Target { Query, Select, Where };

  struct SelectPart {
    Log::Result failure;
    std::string group, column, pv;
  };
  struct WherePart {
    Log::Result failure;
    int depth = 0;
    std::string group, column, value;
    QueryFilter::Comparator comparator = QueryFilter::NONE;
    bool hasPv = false;
    Tavik::Pointer<QueryPvReference> pv;
  };

  bool refuse_() {
    --depth_;
    return false;
  }

  void partEnded_(const Log::Result& part) {
    if (part.status().failed() && !result_.status().failed())
      result_ = part.replaceWith(QueryCode::QUERY_FAULTY);
    target_ = Target::Query;
  }

  void completeColumn_() {
    if (!query_ || select_.failure.status().failed()) return;
    const std::string& path = select_.pv;
    bool ok = !select_.column.empty() && !path.empty();
    const size_t marker = path.find("[]");
    if (ok && marker != std::string::npos && path.find("[]", marker + 2) != std::string::npos) ok = false;
    if (ok) {
      const size_t dot = path.find('.');
      const std::string base = path.substr(0, std::min(dot, marker));
      const std::string array = path.substr(0, marker);
      std::string target = path;
      if (marker != std::string::npos) target.replace(marker, 2, "[0]");
      Tavik::Pointer<QueryPvReference> ref = server_.getPvReference(base);
      UDINT type = 0, length = 0;
      UINT count = 0;
      ok = ref->valid() && PV_ninfo(array.c_str(), &type, &length, &count) == 0 && count > 0;
      if (ok) {
        QueryVisitor::PvParameter parameter{ref, length / count, count};
        ok = query_->visitor().addColumn(select_.column, parameter, target.c_str());
      }
    }
    if (!ok) select_.failure = partFailure(QueryCode::COLUMN_FAULTY, select_.group.c_str());
  }

  void completeCondition_() {
    if (!query_ || where_.failure.status().failed()) return;
    const bool ok = where_.comparator != QueryFilter::NONE && !where_.column.empty() &&
                    (!where_.hasPv || (where_.pv && where_.pv->valid())) &&
                    query_->conditionCount() < QueryFilter::kMaxConditions;
    if (!ok) {
      where_.failure = partFailure(QueryCode::CONDITION_FAULTY, where_.group.c_str());
      return;
    }
    if (where_.hasPv) query_->addPvCondition(where_.column, *where_.pv, where_.comparator);
    else query_->addCondition(where_.column, typedConstant(where_.value), where_.comparator);
  }

  void queryEnded_() {
    if (queryFailure_.status().failed() && !result_.status().failed())
      result_ = queryFailure_.replaceWith(QueryCode::QUERY_FAULTY);
    if (result_.status().failed()) {
      Internal::sendWith(result_.event(), queryName_.c_str(), registry_);
    } else if (query_ && !queryName_.empty()) {
      if (update_) {
        query_->notification().setCounter(update_);
        query_->notification().setCountAll(updateMode_ == 0);
        handler_.addNotification(query_->notification(), query_->source(), query_->runFilter());
      }
      queries_.push_back(QueryManager::QueryInfo{llvm::SmallString<40>(queryName_), query_});
    }
    query_.reset();
    queryName_.clear();
    result_ = Log::Result();
    queryFailure_ = Log::Result();
    select_ = SelectPart();
    where_ = WherePart();
    update_.reset();
    updateMode_ = 0;
    connect_.clear();
    target_ = Target::Query;
  }

  IQueryHandler& handler_;
  llvm::SmallVectorImpl<QueryManager::QueryInfo>& queries_;
  QueryPvReferenceServer& server_;
  const char* registry_;

  Target target_ = Target::Query;
  int depth_ = 0;
  int selectDepth_ = 0;
  int whereDepth_ = 0;
  Log::Result result_;

  // The query visitor's state.
  Tavik::Pointer<PvQuery> query_;
  std::string queryName_;
  Log::Result queryFailure_;
  Tavik::Pointer<QueryPvReference> update_;
  int32_t updateMode_ = 0;
  std::string connect_;

  SelectPart select_;
  WherePart where_;
};

}  // namespace

int32_t PvQuery::release() {
  int32_t c = useCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (c <= 0) delete this;
  return c;
}

QueryManager::QueryManager(IQueryHandler& handler) : handler_(handler) {}

QueryManager::~QueryManager() {
  llvm::SmallVector<QueryInfo, 4> old;
  old.swap(queries_);
  withdraw_(old);
}

void QueryManager::withdraw_(llvm::SmallVectorImpl<QueryInfo>& queries) {
  for (QueryInfo& q : queries) {
    handler_.removeNotification(q.query->notification(), q.query->source());
    q.query.reset();
  }
  queries.clear();
}

void QueryManager::onData(const char* registry, const char*, IConfigReader& reader) {
  llvm::SmallVector<QueryInfo, 4> old;
  old.swap(queries_);
  VisitorDispatcher dispatcher(handler_, queries_, server_, registry);
  reader.visit(dispatcher);
  withdraw_(old);
}

Tavik::Pointer<PvQuery> QueryManager::getQuery(llvm::StringRef name) const {
  for (const QueryInfo& q : queries_)
    if (q.name.str() == name) return q.query;
  return Tavik::Pointer<PvQuery>();
}

}  // namespace kest
