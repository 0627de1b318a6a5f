// The user database export and import over the simulated store: the manager fixture's
// roles Admins and Operators and users root, op and op2, with configuration entries for
// root ("Root") and op ("Op", additional data "Badge"/"17") and op's store property
// "Description" "Shift A"; the export service over the XML data service, the device
// "HD" on the test folder, root logged in, and helpers that run the service's jobs to
// their end and edit the exported document.
#pragma once
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include "com_access.hpp"
#include "kest/user/ExportService.hpp"
#include "kest/user/URS/XmlHash.hpp"
#include "manager_fixture.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/symbols.h"
#include "zr/sim/xml.h"

namespace usertest {

constexpr const char* kExportRules =
    "LoginAttempts : UDINT = 3\nPasswordLength : UDINT = 5\nPasswordAlpha : BOOL = TRUE\n"
    "NoDelete : BOOL = FALSE\n";
constexpr const char* kUsersConfig =
    "[WardenMgmt/Users]\n"
    "User#1/id : STRING = root\nUser#1/name : STRING = Root\n"
    "User#2/id : STRING = op\nUser#2/name : STRING = Op\n"
    "User#2/addData/[1]/key : STRING = Badge\nUser#2/addData/[1]/value : STRING = 17\n";

inline bool hasTextArg(const zr_diag_record& r, const char* text) {
  for (uint32_t i = 0; i < r.arg_count && i < ZR_DIAG_MAX_ARGS; ++i)
    if (r.args[i].kind == ZR_DIAG_ARG_TEXT && std::string(r.args[i].text) == text) return true;
  return false;
}
// Whether a log event of that status carries that text.
inline bool logged(uint32_t status, const char* text) {
  for (auto& r : diagRecords(static_cast<int32_t>(status)))
    if (hasTextArg(r, text)) return true;
  return false;
}

class ExportCore : public ManagerCore {
 protected:
  void SetUp() override {
    ManagerCore::SetUp();
    ASSERT_EQ(zr_file_device_set("HD", dir_.c_str()), 0u);
  }
  void TearDown() override {
    pump();
    proxy_.reset();
    service_.reset();
    xml_.reset();
    EXPECT_EQ(zr_xml_live_documents(), 0u) << "every document is released";
    ManagerCore::TearDown();
  }

  void begin(const std::string& moreConfig = "") {
    start(kExportRules, kUsersConfig + moreConfig);
    ASSERT_EQ(zr_user_seed_property(ZR_USER_PROPERTY_USER, "op", "Description", "Shift A"), 0);
    xml_ = zrtest::findAs<kest::IDataService>("kest.Com.XML");
    ASSERT_TRUE(xml_);
    service_.reset(new kest::User::ExportService(*manager_, xml_));
    root_ = loggedIn("root", "Root1");
    ASSERT_EQ(root_, 4661u);
  }

  Result exportTo(const char* file, uint32_t handle = 0) {
    Result r;
    service_->exportData(handle != 0 ? handle : root_, "HD", file, &r);
    pump();
    return r;
  }
  Result importFrom(const char* file, uint32_t handle = 0, bool reset = false) {
    Result r;
    service_->importData(handle != 0 ? handle : root_, "HD", file, reset, &r);
    pump();
    return r;
  }
  Result check(const char* file) {
    Result r;
    service_->checkImport("HD", file, &r);
    pump();
    return r;
  }
  void setModes(uint32_t userMode, uint32_t roleMode) {
    service_->setUserImportMode(userMode);
    service_->setRoleImportMode(roleMode);
  }

  std::string read(const char* name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void write(const char* name, const std::string& text) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << text;
  }
  // Replaces the first `from` in the file by `to`.
  void edit(const char* name, const std::string& from, const std::string& to) {
    std::string text = read(name);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    write(name, text.replace(at, from.size(), to));
  }
  // Sets the "Format" check of the file to the value its header has now.
  void reseal(const char* name) {
    Tavik::Pointer<kest::IData> doc = load(name);
    ASSERT_TRUE(doc);
    kest::IDataNodeReader& r = doc->cursor(nullptr);
    uint32_t value = 0;
    ASSERT_TRUE(kest::User::checkValueOf(r, 0, value));
    ASSERT_TRUE(r.toChild("Format"));
    std::string old = "Check=\"" + std::string(r.attribute("Check", "")) + "\"";
    doc.reset();
    edit(name, old, "Check=\"" + std::to_string(value) + "\"");
  }
  Tavik::Pointer<kest::IData> load(const char* name) {
    Tavik::Pointer<kest::IData> doc;
    xml_->create(doc, nullptr);
    if (doc && doc->load(name, "HD") < 0) doc.reset();
    return doc;
  }
  // The manager's view of a user's full name ("-" when the manager has no such user).
  std::string fullName(const char* user) {
    auto u = manager_->getUser(user);
    return u ? u->name().str() : "-";
  }

  Tavik::Pointer<kest::IDataService> xml_;
  std::unique_ptr<kest::User::ExportService> service_;
  std::unique_ptr<kest::User::ExportServiceConfigProxy> proxy_;
  uint32_t root_ = 0;
};

}  // namespace usertest
