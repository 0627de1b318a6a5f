// The export writer of the user database document.
#include "kest/user/URS/UrsExport.hpp"
#include <string>
#include "kest/Log.hpp"
#include "kest/user/URS/XmlHash.hpp"
#include "kest/user/UrsStore.hpp"
#include "kest/user/UserConfig.hpp"
#include "kest/user/UserLog.hpp"

namespace kest {
namespace User {

namespace {

// Closes the group being written with its check value: the group is child number
// `index` of the root's group `parent` (null: of the root). `w` is the document's
// writer, taken once (taking it again would move it back to the root).
void closeWithCheck(IData& doc, IDataNodeWriter& w, const char* parent, uint32_t index) {
  IDataNodeReader& r = doc.cursor(nullptr);
  uint32_t check = 0;
  if (parent == nullptr || r.toChild(parent)) checkValueOf(r, index, check);
  w.addAttributeUint("Check", check);
  w.endElement();
}

// Copies the one child of a scratch document's root into the writer's current node,
// its check value added as the property "Check" (after its own properties, as
// closeWithCheck adds it). The texts are copied as they are stored.
class CopyWithCheck : public IDataVisitor {
 public:
  CopyWithCheck(IDataNodeWriter& w, uint32_t check) : w_(w), check_(check) {}
  bool enterNode(const char* name) override {
    ++depth_;
    w_.beginElement(name);
    return true;
  }
  bool leaveNode() override {
    if (--depth_ == 0) w_.addAttributeUint("Check", check_);
    w_.endElement();
    return true;
  }
  bool value(const char* name, const IDataValue& value) override {
    w_.addAttribute(name, value.asText(""));
    return true;
  }

 private:
  IDataNodeWriter& w_;
  uint32_t check_;
  uint32_t depth_ = 0;
};

// Writes one group named `name` with its check value; `body` writes its properties and
// nested groups into the writer it is given. The group is written alone into `scratch`,
// hashed there as its root's only child and copied into the document, so that the
// check value of a role or user costs its own size: hashed in the document, child
// number `index` of the root's group `parent`, it would cost a walk past every earlier
// sibling, and an export would grow with the square of its users. Without a scratch
// document the group is hashed in the document.
template <class Body>
void writeGroupWithCheck(IData& doc, IDataNodeWriter& w, IData* scratch, const char* parent, uint32_t index,
                         const char* name, Body body) {
  if (scratch != nullptr && scratch->init() >= 0) {
    IDataNodeWriter& s = scratch->writer();
    s.beginElement(name);
    body(s);
    s.endElement();
    uint32_t check = 0;
    checkValueOf(scratch->cursor(nullptr), 0, check);
    CopyWithCheck copy(w, check);
    scratch->visit(copy);
    return;
  }
  w.beginElement(name);
  body(w);
  closeWithCheck(doc, w, parent, index);
}

// The "URS" group: every store property of the role (kind 1) or user (kind 2).
void writeStoreProperties(IDataNodeWriter& w, UrsIterator::Type list, USINT kind, const char* name) {
  w.beginElement("URS");
  char value[ZR_USER_PROPERTY_MAX];
  for (UrsIterator it(list, name); it.valid; it.next_()) {
    UrsUserFactory::getUrsProperty(kind, name, it.name.c_str(), value);
    w.beginElement("Property");
    w.addAttribute("ID", it.name.c_str());
    w.addAttribute("Value", value);
    w.endElement();
  }
  w.endElement();
}

// The rights of a role's entry: every property of its group "rights", in order.
class RightsCopy : public IConfigVisitor {
 public:
  explicit RightsCopy(IDataNodeWriter& w) : w_(w) {}
  bool enterGroup(const char*) override { return false; }  // nested groups are not copied
  bool leaveGroup() override { return true; }
  bool property(IConfigProperty& p) override {
    w_.beginElement("Right");
    w_.addAttribute("ID", p.name());
    w_.addAttribute("Value", p.getText(""));
    w_.endElement();
    return true;
  }

 private:
  IDataNodeWriter& w_;
};

void writeRoleConfig(IDataNodeWriter& w, const char* role, const IdIndex& index) {
  UserConfigRead read;
  if (read.init(DOMAIN_GROUPS, role, &index) < 0) return;
  IConfigReader& r = *read.reader();
  w.beginElement("kest");
  w.addAttributeInt("Level", r.property("level").getInt32(-1));
  w.addAttributeBool("Admin", r.property("admin").getBool(false));
  if (r.enterGroup("rights") >= 0) {
    RightsCopy copy(w);
    r.visit(copy);
  }
  r.leaveGroup();
  w.endElement();
}

void writeUserConfig(IDataNodeWriter& w, const char* user, const IdIndex& index) {
  UserConfigRead read;
  if (read.init(DOMAIN_USERS, user, &index) < 0) return;
  IConfigReader& r = *read.reader();
  w.beginElement("kest");
  w.addAttribute("Name", r.property("name").getText(""));
  w.addAttribute("Unit", r.property("unit").getText(""));
  w.addAttribute("Language", r.property("lang").getText(""));
  if (r.enterGroup("addData") >= 0) {
    for (uint32_t i = 1; i <= kAdditionalPairs; ++i) {
      std::string pair = "[" + std::to_string(i) + "]";
      bool entered = r.enterGroup(pair.c_str()) >= 0;
      std::string key = entered ? r.property("key").getText("") : "";
      std::string value = entered ? r.property("value").getText("") : "";
      r.leaveGroup();
      if (key.empty()) break;
      w.beginElement("AdditionalData");
      w.addAttribute("Key", key.c_str());
      w.addAttribute("Value", value.c_str());
      w.endElement();
    }
  }
  r.leaveGroup();
  w.endElement();
}

void writeDocument(IData& doc, IData* scratch) {
  IDataNodeWriter& w = doc.writer();
  w.beginElement("Format");
  w.addAttribute("Type", "KsWarden");
  w.addAttribute("Version", "1.00");
  closeWithCheck(doc, w, nullptr, 0);

  IdIndex roleEntries, userEntries;
  roleEntries.build(DOMAIN_GROUPS);
  userEntries.build(DOMAIN_USERS);

  w.beginElement("Roles");
  uint32_t index = 0;
  for (UrsIterator it(UrsIterator::ROLES, nullptr); it.valid; it.next_(), ++index) {
    const char* role = it.name.c_str();
    writeGroupWithCheck(doc, w, scratch, "Roles", index, "Role", [&](IDataNodeWriter& g) {
      g.addAttribute("ID", role);
      writeStoreProperties(g, UrsIterator::ROLE_PROPERTIES, ZR_USER_PROPERTY_ROLE, role);
      writeRoleConfig(g, role, roleEntries);
    });
  }
  w.endElement();

  w.beginElement("Users");
  index = 0;
  for (UrsIterator it(UrsIterator::USERS, nullptr); it.valid; it.next_(), ++index) {
    const char* user = it.name.c_str();
    writeGroupWithCheck(doc, w, scratch, "Users", index, "User", [&](IDataNodeWriter& g) {
      g.addAttribute("ID", user);
      writeStoreProperties(g, UrsIterator::USER_PROPERTIES, ZR_USER_PROPERTY_USER, user);
      g.beginElement("Roles");
      for (UrsIterator roles(UrsIterator::USER_ROLES, user); roles.valid; roles.next_()) {
        g.beginElement("Role");
        g.addAttribute("ID", roles.name.c_str());
        g.endElement();
      }
      g.endElement();
      writeUserConfig(g, user, userEntries);
    });
  }
  w.endElement();
}

}  // namespace

UrsExport::~UrsExport() = default;

int32_t UrsExport::execute() {
  if (!data_) return 0;
  return exportData_();
}

Status UrsExport::exportData_() {
  Tavik::Pointer<IData> doc;
  Status st = data_->create(doc, nullptr);
  if (st >= 0 && doc) st = doc->init();
  if (st >= 0 && doc) {
    Tavik::Pointer<IData> scratch;  // one role or user at a time, for its check value
    if (data_->create(scratch, nullptr) < 0) scratch.reset();
    writeDocument(*doc, scratch.get());
    scratch.reset();
    st = doc->save(file_.c_str(), device_.c_str());
  } else if (st >= 0) {
    st = ZR_XML_ERR_REFUSED;
  }
  doc.reset();
  if (st >= 0) return 0;
  Log::EventRef ev = Log::event(UserLog::convert(st), Code::ERR_SAVE_EXPORT_FILE + UserLog::OFFSET_PUBLIC,
                                "kest.User.Export");
  if (ev) {
    ev->attach(file_.c_str());
    ev->attach(device_.c_str());
    ev.send();
  }
  return Code::ERR_SAVE_EXPORT_FILE;
}

}  // namespace User
}  // namespace kest
