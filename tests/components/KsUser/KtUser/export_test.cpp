// The user database export: the document's layout and check values, the round trip
// through the import, the names of export files, an empty store and the additional
// data that ends at the first empty key; an export of many users that writes the same
// file as one hashing every group in the document.
#include "export_fixture.hpp"
#include "kest/Service.hpp"
#include "kest/user/URS/UrsExport.hpp"

using namespace kest::User;
using usertest::code;
using usertest::Result;

namespace {

class Export : public usertest::ExportCore {};

// The check value as the document defines it: the seed, then the texts in walk order.
uint32_t hashOf(std::initializer_list<const char*> texts) {
  KV::util::FastHash32 h(kDocumentCheckSeed);
  // The length leaves out the terminating zero. An empty attribute value therefore contributes no
  // bytes, and the expected lists below simply omit it.
  for (const char* t : texts) h.hash(t, static_cast<uint32_t>(std::strlen(t)));
  return h.result();
}

// The child of the current node with that "ID" (the cursor stays on it), else false.
bool toEntry(kest::IDataNodeReader& r, const char* id) {
  if (!r.toFirstChild()) return false;
  do {
    if (std::string(r.attribute("ID", "")) == id) return true;
  } while (r.toNextSibling());
  // Undoes toFirstChild, so that after a miss the cursor is back on the node where the search
  // began.
  r.toParent();
  return false;
}

TEST_F(Export, ScenarioExportRemoveImport) {
  begin();
  Result ex = exportTo("users.usr");
  ASSERT_EQ(ex.state, 1) << std::hex << ex.status;
  EXPECT_EQ(ex.starts, 1);

  Tavik::Pointer<kest::IData> doc = load("users.usr");
  ASSERT_TRUE(doc);
  kest::IDataNodeReader& r = doc->cursor(nullptr);
  ASSERT_TRUE(r.toFirstChild());
  EXPECT_STREQ(r.nodeName(), "Format");
  EXPECT_STREQ(r.attribute("Type", ""), "KsWarden");
  EXPECT_STREQ(r.attribute("Version", ""), "1.00");
  // The name of the checked node itself is not hashed, nor is its "Check" attribute. Only the
  // names and values of the other attributes go in, followed by the nodes below it.
  EXPECT_EQ(r.attributeUint32("Check", 0), hashOf({"Type", "KsWarden", "Version", "1.00"}));
  ASSERT_TRUE(r.toNextSibling());
  EXPECT_STREQ(r.nodeName(), "Roles");
  ASSERT_TRUE(toEntry(r, "Admins"));
  EXPECT_STREQ(r.nodeName(), "Role");
  ASSERT_TRUE(r.toChild("URS"));
  ASSERT_TRUE(r.toChild("Property"));
  EXPECT_STREQ(r.attribute("ID", ""), "Description");
  // Two steps up lead from Property over URS back to the role, where the search for its "kest"
  // child starts.
  r.toParent();
  r.toParent();
  ASSERT_TRUE(r.toChild("kest"));
  EXPECT_EQ(r.attributeInt32("Level", 0), 100);
  EXPECT_TRUE(r.attributeBool("Admin", false));
  ASSERT_TRUE(r.toChild("Right"));
  EXPECT_STREQ(r.attribute("ID", ""), "[0]");
  EXPECT_STREQ(r.attribute("Value", ""), "FullAccess");
  r.toParent();
  r.toParent();
  // Child nodes add their names before their attributes: "URS", "Property", then "ID" and
  // "Description". "Value" is followed directly by "kest" because the description of Admins is
  // empty.
  EXPECT_EQ(r.attributeUint32("Check", 0),
            hashOf({"ID", "Admins", "URS", "Property", "ID", "Description", "Value", "kest", "Level", "100", "Admin",
                    "true", "Right", "ID", "[0]", "Value", "FullAccess"}));
  // The cursor goes from Admins up to Roles, whose next sibling is the Users group.
  r.toParent();
  ASSERT_TRUE(r.toNextSibling());
  EXPECT_STREQ(r.nodeName(), "Users");
  uint32_t users = 0;
  if (r.toFirstChild()) {
    do ++users;
    while (r.toNextSibling());
    // Needed only when a child was entered. It returns to Users, where toEntry expects to start.
    r.toParent();
  }
  EXPECT_EQ(users, 4u) << "every store user, the audit listener included";
  ASSERT_TRUE(toEntry(r, "op"));
  // Unit and Language appear by name only, since op has no value for either. The names are hashed
  // all the same, so a value added later changes the result.
  EXPECT_EQ(r.attributeUint32("Check", 0),
            hashOf({"ID", "op", "URS", "Property", "ID", "Description", "Value", "Shift A", "Roles", "Role", "ID",
                    "Operators", "kest", "Name", "Op", "Unit", "Language", "AdditionalData", "Key", "Badge",
                    "Value", "17"}));
  ASSERT_TRUE(r.toChild("Roles"));
  ASSERT_TRUE(r.toChild("Role"));
  EXPECT_STREQ(r.attribute("ID", ""), "Operators");
  doc.reset();

  ASSERT_EQ(manager_->removeUser(root_, "op"), 0);
  pump();
  ASSERT_FALSE(zr_user_exists("op"));
  // The fixture gives "-" for a user the manager does not list, which differs from the empty
  // string of a listed user without a full name.
  ASSERT_EQ(fullName("op"), "-");

  Result im = importFrom("users.usr");
  ASSERT_EQ(im.state, 1) << std::hex << im.status;
  EXPECT_TRUE(zr_user_exists("op"));
  EXPECT_TRUE(zr_user_has_role("op", "Operators"));
  char value[ZR_USER_PROPERTY_MAX];
  EXPECT_TRUE(rbacGetProperty(ZR_USER_PROPERTY_USER, "op", "Description", value, sizeof value));
  EXPECT_STREQ(value, "Shift A");
  auto op = manager_->getUser("op");
  ASSERT_TRUE(op) << "the reloaded manager lists op";
  EXPECT_EQ(op->name(), "Op");
  EXPECT_EQ(op->additionalData(0).first, "Badge");
  EXPECT_EQ(op->additionalData(0).second, "17");
  EXPECT_EQ(op->role(0), "Operators");
  // The exported user entry holds no level. The 10 comes from the role Operators, so it shows that
  // the reloaded manager has connected user and role again.
  EXPECT_EQ(op->userLevel(), 10);
}

TEST_F(Export, AnEmptyStoreGivesEmptyRolesAndUsers) {
  // The audit listener is a store user like the others and would be exported, so it has to go
  // before the store counts as empty. begin() is not called here, hence device and data service
  // are set up by hand.
  ASSERT_EQ(zr_user_external_delete_user("__AUDITLISTENER__"), 0);
  ASSERT_EQ(zr_file_device_set("HD", dir_.c_str()), 0u);
  Tavik::Pointer<kest::IDataService> xml = zrtest::findAs<kest::IDataService>("kest.Com.XML");
  UrsExport job(xml);
  job.setFile("HD", "empty.usr");
  EXPECT_EQ(job.execute(), 0);
  std::ifstream in(file("empty.usr"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty group must still be written, because a missing one has a meaning of its own: an
  // import in mode 5 then removes nothing of that kind.
  EXPECT_NE(text.find("<Roles />"), std::string::npos) << text;
  EXPECT_NE(text.find("<Users />"), std::string::npos) << text;

  UrsExport none{Tavik::Pointer<kest::IDataService>()};
  none.setFile("HD", "none.usr");
  EXPECT_EQ(none.execute(), 0) << "no data service: nothing written";
  EXPECT_FALSE(std::ifstream(file("none.usr")).good());
}

TEST_F(Export, FileNamesThatLeaveTheDeviceAreRefused) {
  begin();
  // A step to the parent, an absolute path and a device prefix are each refused, and the prefix
  // even when it names HD, the device the export uses anyway.
  const char* names[] = {"../outside.usr", "/tmp/outside.usr", "C:outside.usr", "HD:outside.usr"};
  for (const char* name : names) {
    Result r = exportTo(name);
    EXPECT_EQ(r.state, 2) << name;
    EXPECT_EQ(r.status, code(0xC092601Eu)) << name;
    EXPECT_TRUE(usertest::logged(0xC092701Eu, name)) << name;
  }
  EXPECT_FALSE(std::ifstream(dir_ + "/../outside.usr").good());
  EXPECT_FALSE(std::ifstream("/tmp/outside.usr").good());
}

TEST_F(Export, AdditionalDataEndsAtTheFirstEmptyKey) {
  // Key 3 is empty while pair 4 is filled, so the gap lies in the middle. The export stops there,
  // and "d" is lost although it is configured.
  begin(
      "User#3/id : STRING = op2\n"
      "User#3/addData/[1]/key : STRING = a\nUser#3/addData/[1]/value : STRING = 1\n"
      "User#3/addData/[2]/key : STRING = b\nUser#3/addData/[2]/value : STRING = 2\n"
      "User#3/addData/[3]/key : STRING = \nUser#3/addData/[3]/value : STRING = 3\n"
      "User#3/addData/[4]/key : STRING = d\nUser#3/addData/[4]/value : STRING = 4\n");
  ASSERT_EQ(exportTo("users.usr").state, 1);
  Tavik::Pointer<kest::IData> doc = load("users.usr");
  ASSERT_TRUE(doc);
  kest::IDataNodeReader& r = doc->cursor(nullptr);
  ASSERT_TRUE(r.toChild("Users"));
  ASSERT_TRUE(toEntry(r, "op2"));
  ASSERT_TRUE(r.toChild("kest"));
  std::vector<std::string> keys;
  if (r.toFirstChild()) {
    do keys.push_back(r.attribute("Key", ""));
    while (r.toNextSibling());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Export, CheckValueIgnoresItsOwnCheck) {
  begin();
  ASSERT_EQ(exportTo("users.usr").state, 1);
  Tavik::Pointer<kest::IData> doc = load("users.usr");
  ASSERT_TRUE(doc);
  kest::IDataNodeReader& r = doc->cursor(nullptr);
  ASSERT_TRUE(r.toChild("Users"));
  // The values are computed from a document that already carries its "Check" attributes. They can
  // equal the stored ones only if the walk leaves that attribute out.
  llvm::SmallVector<uint32_t, 8> values;
  checkValuesOf(r, values);
  // The four are root, op, op2 and the audit listener. The size is asserted first because the loop
  // below indexes values once for each user node.
  ASSERT_EQ(values.size(), 4u);
  uint32_t index = 0;
  // This also requires that checkValuesOf has left the cursor on the Users node where it started.
  ASSERT_TRUE(r.toFirstChild());
  do {
    EXPECT_EQ(values[index], r.attributeUint32("Check", 0)) << r.attribute("ID", "");
    ++index;
  } while (r.toNextSibling());
}

// A data service that hands out its first document and refuses every later one: the
// export then has no scratch document and hashes each role and user in the document.
class FirstDocumentOnly final : public kest::ServiceBase<kest::IDataService> {
 public:
  explicit FirstDocumentOnly(const Tavik::Pointer<kest::IDataService>& xml)
      : kest::ServiceBase<kest::IDataService>("FirstDocumentOnly"), xml_(xml) {}
  int32_t create(Tavik::Pointer<kest::IData>& out, const char* root) override {
    // The first call is the export's own document and goes to the real service. From the second on
    // the pointer is cleared and an error returned, so the caller cannot go on with an old
    // document.
    if (made_++ == 0) return xml_->create(out, root);
    out.reset();
    return ZR_XML_ERR_REFUSED;
  }

 private:
  Tavik::Pointer<kest::IDataService> xml_;
  int made_ = 0;
};

TEST_F(Export, ManyUsersExportAsWhenEveryGroupIsHashedInTheDocument) {
  std::string config;
  char line[256];
  for (int u = 0; u < 300; ++u) {
    char name[16];
    std::snprintf(name, sizeof name, "u%03d", u);
    ASSERT_EQ(zr_user_seed_user(name, "abc12"), 0);
    // The entry numbers start at 3, past op's User#2, so u000 gets User#3 and u299 gets User#302.
    // The badge value is u itself, which makes the groups differ from one another.
    std::snprintf(line, sizeof line,
                  "User#%d/id : STRING = %s\nUser#%d/name : STRING = User %d\n"
                  "User#%d/addData/[1]/key : STRING = Badge\nUser#%d/addData/[1]/value : STRING = %d\n",
                  u + 3, name, u + 3, u, u + 3, u + 3, u);
    config += line;
  }
  begin(config);  // seeds the roles
  for (int u = 0; u < 300; ++u) {
    char name[16];
    std::snprintf(name, sizeof name, "u%03d", u);
    // Odd numbers get Operators and even ones Admins, so that the exported entries do not all name
    // the same role.
    ASSERT_EQ(zr_user_seed_assign(name, u % 2 ? "Operators" : "Admins"), 0);
  }
  UrsExport fast(xml_);
  fast.setFile("HD", "fast.usr");
  ASSERT_EQ(fast.execute(), 0);
  FirstDocumentOnly* service = new FirstDocumentOnly(xml_);
  {
    Tavik::Pointer<kest::IDataService> one(service);
    UrsExport inDocument(one);
    inDocument.setFile("HD", "indocument.usr");
    ASSERT_EQ(inDocument.execute(), 0);
  }
  service->remove();  // releasing never destroys a service: its owner removes it

  const std::string a = read("fast.usr"), b = read("indocument.usr");
  // Rules out that the two files agree merely because both are cut short: the last user made must
  // be in there.
  EXPECT_NE(a.find("u299"), std::string::npos) << "every user is exported";
  // The sizes are compared separately for a readable failure. The comparison of the contents uses
  // EXPECT_TRUE, which does not print two whole files.
  EXPECT_EQ(a.size(), b.size());
  EXPECT_TRUE(a == b) << "the two exports differ";
}

}  // namespace
