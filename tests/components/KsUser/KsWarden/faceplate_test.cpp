// The faceplate replies of the seven blocks on the static twin of the library: the
// interface descriptions ("FBinit": rows, kinds, the type elements once each in their
// order, enumerator values as signed decimals), the values of an instance ("FBcyclic":
// passwords masked, null addresses answered in their element) and the query errors.
#include <gtest/gtest.h>
#include <cstring>
#include "Faceplates.hpp"
#include "KsWarden.h"
#include "com_access.hpp"
#include "query_reader.hpp"
#include "text_writer.hpp"
#include "zr/sim/reset.h"

namespace wardentest {
namespace {

using kest::IFaceplateService;

// Each test asks one block's web handler for a reply and checks the text it wrote. ask() runs the
// handler with a fresh writer and query reader and returns the collected string, which topIds,
// element and countOf then take apart. "FBinit" is asked without an instance because it describes
// types, while "FBcyclic" reads a block structure that the test zeroes and fills on its own stack.
// The platform is reset before the service is looked up, and the service is released before the
// platform is reset again.
class Faceplates : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    fp_ = zrtest::findAs<IFaceplateService>("kest.Faceplate");
    ASSERT_TRUE(fp_);
  }
  void TearDown() override {
    fp_.reset();
    zr_platform_reset();
  }
  // The handler takes the instance as a 32-bit number, so the address must fit in 32 bits for the
  // handler to reach the same object. A null instance arrives as 0, which the last check of
  // QueryErrors relies on.
  template <class F>
  std::string ask(F handler, const char* query, const void* instance) {
    TextWriter w;
    zrtest::QueryReader q(query);
    handler(nullptr, w, q, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(instance)));
    return w.text;
  }
  Tavik::Pointer<IFaceplateService> fp_;
};

TEST_F(Faceplates, LoginDescribesItsInterfaceAndTypesInOrder) {
  const std::string r = ask(kest::webServiceFBKsWardenLogin, "FBinit", nullptr);
  // Comparing the whole vector checks the order and the absence of repeats as well as the names:
  // the element type comes directly before its array type, and a type described twice would add an
  // entry.
  EXPECT_EQ(topIds(r), (std::vector<std::string>{"KsWardenLogin", "KsComIdentType", "KsWardenAccessRightEnum",
                                                 "KsWardenAccessRightEnum[0..19]", "KsWardenLoginInfoType",
                                                 "KsWardenDiagType", "KsWardenStatusIDType", "KsWardenErrorEnum",
                                                 "KsComSeveritiesEnum"}));
  const std::string fb = element(r, "KsWardenLogin");
  EXPECT_NE(fb.find("(Member ID=LifeSign DT=DINT Kind=cyc Flag=0 Text=)"), std::string::npos);
  EXPECT_NE(fb.find("(Member ID=AccessRights DT=KsWardenAccessRightEnum[0..19] Kind=cmd"), std::string::npos);
  EXPECT_NE(fb.find("(Member ID=CommandBusy DT=BOOL Kind=cmd Flag=0"), std::string::npos);
  const std::string arr = element(r, "KsWardenAccessRightEnum[0..19]");
  // The bounds in the type name are inclusive, so [0..19] gives 20 fields and the last one is
  // numbered 19.
  EXPECT_EQ(countOf(arr, "(Field "), 20u);
  EXPECT_NE(arr.find("(Field ID=AccessRights[19] DT=KsWardenAccessRightEnum Default= Text=)"), std::string::npos);
}

TEST_F(Faceplates, ConfigurationBlocksHaveNoLinkOrTheirCommandBusyFlag) {
  const std::string r = ask(kest::webServiceFBKsWardenConfig, "FBinit", nullptr);
  const std::vector<std::string> ids = topIds(r);
  // An assertion rather than an expectation, because ids[1] below must not be read from a shorter
  // vector.
  ASSERT_GE(ids.size(), 2u);
  EXPECT_EQ(ids[1], "KsWardenConfigType");
  EXPECT_EQ(r.find("KsLink"), std::string::npos);
  EXPECT_EQ(r.find("KsComIdentType"), std::string::npos);
  // The same member carries Flag=0 in the login block's description, so the flag has to be checked
  // per block.
  EXPECT_NE(r.find("(Member ID=CommandBusy DT=BOOL Kind=cmd Flag=1"), std::string::npos);
  const std::string cfg = element(r, "KsWardenConfigType");
  EXPECT_NE(cfg.find("(Field ID=PasswordLength DT=UINT Default=5 Text=)"), std::string::npos);
  EXPECT_NE(cfg.find("(Field ID=ImportRole DT=KsWardenImportModeEnum Default=ksWARDEN_IMPORT_OVERWRITE"),
            std::string::npos);
  const std::string login = ask(kest::webServiceFBKsWardenLoginConfig, "FBinit", nullptr);
  EXPECT_NE(element(login, "KsWardenLoginConfigType").find("(Field ID=AutoLogout DT=DINT Default=600"),
            std::string::npos);
}

TEST_F(Faceplates, ManagerScreenDescribesEachTypeOnceAndEveryStatus) {
  const std::string r = ask(kest::webServiceFBKsWardenManagerUI, "FBinit", nullptr);
  const std::vector<std::string> ids = topIds(r);
  EXPECT_EQ(ids.size(), 35u);
  // The count has to be exactly 1: 0 would mean that the type is missing, 2 that it is repeated.
  for (const char* t : {"KsWardenMgrUICreateType", "KsWardenAccessRightEnum", "KsWardenErrorEnum"})
    EXPECT_EQ(std::count(ids.begin(), ids.end(), t), 1) << t;
  EXPECT_EQ(ids.back(), "KsWardenUIPasswordCriteriaEnum");
  const std::string errors = element(r, "KsWardenErrorEnum");
  EXPECT_EQ(countOf(errors, "(Enum "), 53u);
  // Enumerators are written as signed 32-bit decimals. 0xC0910001 has its top bit set and becomes
  // 3230728193 - 4294967296 = -1064239103, while 0x40927022 stays positive as 1083338786.
  EXPECT_NE(errors.find("(Enum ID=ksWARDEN_ERR_ACTIVATION Value=-1064239103 Text=)"), std::string::npos);
  EXPECT_NE(errors.find("(Enum ID=ksWARDEN_WRN_CONFIG_LOAD Value=-2137980917 Text=)"), std::string::npos);
  EXPECT_NE(errors.find("(Enum ID=ksWARDEN_INF_WAIT_LOGIN_FB Value=1083338786 Text=)"), std::string::npos);
  const std::string setup = element(r, "KsWardenMgrUISetupType");
  EXPECT_LT(setup.find("RoleListSize"), setup.find("ScrollWindow")) << "the description's order";
  EXPECT_NE(setup.find("(Field ID=FileDevice DT=STRING Default='HD'"), std::string::npos);
  // These two searches cover the whole reply, so the names may not turn up in any element, not
  // just in the setup type.
  EXPECT_EQ(r.find("PasswordExpiration"), std::string::npos);
  EXPECT_EQ(r.find("AdditionalData"), std::string::npos);
  EXPECT_NE(r.find("(Field ID=UserNames DT=WSTRING[0..19]"), std::string::npos);
}

TEST_F(Faceplates, LoginValuesMaskThePasswordAndTakeANullUserName) {
  KsWardenLogin_typ fb{};
  KsComIdentType link{{7, 9}};
  WCHAR_T password[] = {'s', 'e', 'c', 'r', 'e', 't', 0};
  WCHAR_T user[] = {'o', 'p', 0};
  fb.KsLink = &link;
  fb.Password = password;
  fb.UserName = user;
  // The character 0xE9 lies above 0x7F and takes two bytes in UTF-8, C3 A9, which the check below
  // expects. The zeroed structure supplies the terminator.
  fb.CurrentUser[0] = 0xE9;
  fb.AccessRights[3] = ksWARDEN_ACCESS_VIEW;
  fb.StatusID = ksWARDEN_WRN_PASSWORD_CHANGE_REQ;
  fb.Info.Diag.StatusID.Code = 0x7012;
  std::string r = ask(kest::webServiceFBKsWardenLogin, "FBcyclic", &fb);
  EXPECT_NE(r.find("(Value ID=Password V=*****)"), std::string::npos);
  // The plain text is searched for in the entire reply, so it may not leak through another member
  // either. The mask has five stars for this six-letter password and also for the two-letter one
  // in the next test, so it does not show the length.
  EXPECT_EQ(r.find("secret"), std::string::npos);
  EXPECT_NE(r.find("(Value ID=UserName V=op)"), std::string::npos);
  EXPECT_NE(r.find("(Value ID=CurrentUser V=\xC3\xA9)"), std::string::npos);
  // 0x80927012 read as a signed number: 2157080594 - 4294967296 = -2137886702.
  EXPECT_NE(r.find("(Value ID=StatusID V=-2137886702)"), std::string::npos);
  EXPECT_EQ(element(r, "KsLink"),
            "(Element ID=KsLink DT=KsComIdentType(Group ID=struc_0->Internal(Value ID=[0] V=7)(Value ID=[1] V=9)))");
  EXPECT_NE(element(r, "AccessRights").find("(Value ID=[3] V=2)"), std::string::npos);
  EXPECT_NE(element(r, "Info").find("(Group ID=pFB->Info.Diag.StatusID"), std::string::npos);
  // The two null addresses are answered differently: a null string becomes an empty value, while a
  // null structure puts an error into its own element.
  fb.UserName = nullptr;
  fb.KsLink = nullptr;
  r = ask(kest::webServiceFBKsWardenLogin, "FBcyclic", &fb);
  EXPECT_NE(r.find("(Value ID=UserName V=)"), std::string::npos);
  EXPECT_EQ(element(r, "KsLink"),
            "(Element ID=KsLink DT=KsComIdentType(Error Text=Invalid Pointer Detail=pFB->KsLink Pointer is 0))");
}

TEST_F(Faceplates, ScreenValuesMaskEveryPasswordMember) {
  KsWardenLoginUIConnectType ui{};
  KsWardenLoginUI_typ fb{};
  fb.UIConnect = &ui;
  const WCHAR_T secret[] = {'p', 'w', 0};
  for (WCHAR_T* p : {ui.Login.Password, ui.ChangePassword.Dialog.OldPassword, ui.ChangePassword.Dialog.NewPassword,
                     ui.ChangePassword.Dialog.ConfirmPassword})
    std::memcpy(p, secret, sizeof secret);
  // Four masks are one login password plus the three of the change dialog. An unmasked member
  // would lower the count, and the search for the plain text would find it as well.
  std::string r = ask(kest::webServiceFBKsWardenLoginUI, "FBcyclic", &fb);
  EXPECT_EQ(countOf(r, "V=*****"), 4u);
  EXPECT_EQ(r.find("V=pw"), std::string::npos);
  EXPECT_NE(r.find("(Group ID=struc_1->ChangePassword.Dialog"), std::string::npos);

  KsWardenMgrUIConnectType mgr{};
  KsWardenManagerUI_typ m{};
  m.UIConnect = &mgr;
  mgr.User.List.RangeStart = 0.5f;
  // The value is above 2147483647, so a writer that treated it as signed would print -294967296.
  mgr.User.Info.Creation = 4000000000u;
  r = ask(kest::webServiceFBKsWardenManagerUI, "FBcyclic", &m);
  // No password of this structure was filled, so the mask is written for empty passwords too and
  // does not tell whether one is set.
  EXPECT_EQ(countOf(r, "V=*****"), 4u) << "new and confirmed password of the create and the edit dialog";
  EXPECT_NE(r.find("(Value ID=RangeStart V=0.5)"), std::string::npos);
  EXPECT_NE(r.find("(Value ID=Creation V=4000000000)"), std::string::npos);
  EXPECT_NE(r.find("(Group ID=struc_2->User.Create.Dialog.RoleOption"), std::string::npos);
  EXPECT_NE(r.find("(Group ID=pFB->UISetup.Confirmation"), std::string::npos);

  KsWardenSignatureUIConnectType sui{};
  KsWardenSignatureUI_typ s{};
  s.UIConnect = &sui;
  std::memcpy(sui.Dialog.Password, secret, sizeof secret);
  r = ask(kest::webServiceFBKsWardenSignatureUI, "FBcyclic", &s);
  EXPECT_EQ(countOf(r, "V=*****"), 1u);
}

TEST_F(Faceplates, NullScreenStructureIsAnsweredInsideItsElement) {
  KsWardenLoginUI_typ fb{};
  KsComIdentType link{{1, 2}};
  fb.KsLink = &link;
  const std::string r = ask(kest::webServiceFBKsWardenLoginUI, "FBcyclic", &fb);
  // Info still follows UIConnect, so the null structure ends only its own element and not the
  // reply.
  EXPECT_EQ(topIds(r), (std::vector<std::string>{"KsWardenLoginUI", "KsLink", "UIConnect", "Info"}));
  EXPECT_EQ(element(r, "UIConnect"), "(Element ID=UIConnect DT=KsWardenLoginUIConnectType(Error Text=Invalid "
                                     "Pointer Detail=pFB->UIConnect Pointer is 0))");
  KsWardenConfig_typ cfg{};
  EXPECT_NE(ask(kest::webServiceFBKsWardenConfig, "FBcyclic", &cfg).find("Detail=pFB->Configuration Pointer is 0"),
            std::string::npos);
}

TEST_F(Faceplates, QueryErrors) {
  // Query names are case sensitive. The instance is null in these cases too, yet the error is
  // about the query, so the query is judged before the instance; only the valid "FBcyclic" below
  // gets as far as the instance error.
  struct Case {
    const char* query;
    std::string expected;
  } cases[] = {{nullptr, "(Error Text=Query missing Detail=n/a)"},
               {"fbinit", "(Error Text=Unknown Query Detail=fbinit)"},
               {"FBCyclic", "(Error Text=Unknown Query Detail=FBCyclic)"}};
  for (const Case& c : cases) EXPECT_EQ(ask(kest::webServiceFBKsWardenSignature, c.query, nullptr), c.expected);
  EXPECT_EQ(ask(kest::webServiceFBKsWardenSignature, "FBcyclic", nullptr),
            "(Error Text=Invalid Pointer Detail=Functionblock Instance Pointer is 0)");
}

}  // namespace
}  // namespace wardentest
