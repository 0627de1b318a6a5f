// The user-management library's blocks on its static twin.
// BlockLogin: a login through KsWardenLogin, from the Login edge to CommandDone with the
// background pumped between the cyclic calls, and its logout; "cycles_per_login" the
// block calls it took, x_floor against the manager-level login of the same user in the
// same run (loginUser, the background pumped, logoutUser).
// IdleLoginCycle: one cyclic call of an active, idle KsWardenLogin; "allocs_per_call"
// (operator new) and "heap_allocs_per_op" (platform heap) show that it allocates
// nothing; x_floor against the framework's own idle block (framework_idle_block.hpp:
// the link check, the runner's command and status handling and the component's call).
// FaceplateCyclic/Login and /ManagerUI: one "FBcyclic" reply; allocations per reply
// (none while every text fits 50 bytes); x_floor against the same reply written by hand
// (plainLogin, plainManagerUI): every value read from the same instance and its screen
// structure, texts converted from UTF-16 by a plain loop, array element names made with
// snprintf, written in the same order through the same faceplate service calls and
// elements and groups through the same writer. Before measuring, both answers are
// written as text and must be equal.
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <string>
#include <new>
#include "Faceplates.hpp"
#include "KsWarden.h"
#include "floor_ratio.hpp"
#include "framework_idle_block.hpp"
#include "heap_counter.hpp"
#include "kswarden_fixture.hpp"
#include "plain_text.hpp"
#include "kest/ComLookup.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/user/LoginService.hpp"
#include "kest/user/UserManagerService.hpp"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "zr/sim/user.h"

namespace {
std::atomic<uint64_t> g_news{0};
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using kswardenbench::Done;
using kswardenbench::Library;
using kswardenbench::LoginFb;

// Writes the answer as text (one line per call), to compare the path's and the floor's.
class TextWriter final : public kest::IDataWriter {
 public:
  int32_t beginElement(const char* tag) override { return text += "<" + std::string(tag) + "\n", 0; }
  int32_t addAttribute(const char* n, const char* v) override { return text += std::string(n) + "=" + v + "\n", 0; }
  int32_t endElement() override { return text += ">\n", 0; }
  int32_t addAttributeInt(const char* n, int32_t v) override {
    return text += std::string(n) + "=i" + std::to_string(v) + "\n", 0;
  }
  int32_t addAttributeUint(const char* n, uint32_t v) override {
    return text += std::string(n) + "=u" + std::to_string(v) + "\n", 0;
  }
  std::string text;
};

class NullWriter final : public kest::IDataWriter {
 public:
  int32_t beginElement(const char*) override { return 0; }
  int32_t addAttribute(const char*, const char*) override { return 0; }
  int32_t endElement() override { return 0; }
  int32_t addAttributeInt(const char*, int32_t) override { return 0; }
  int32_t addAttributeUint(const char*, uint32_t) override { return 0; }
};

void BM_BlockLogin(benchmark::State& state) {
  Library lib;
  LoginFb b(&lib.link);
  int64_t cycles = 0;
  auto blockLogin = [&] {
    b.fb.Login = 1;
    do {
      KsWardenLogin(&b.fb);
      ++cycles;
      zr_com_pump_all(50);
    } while (b.fb.CommandBusy || !(b.fb.CommandDone || b.fb.Error));
    if (b.fb.Error) state.SkipWithError("the login was refused");
    b.fb.Login = 0;
    KsWardenLogin(&b.fb);
    b.fb.Logout = 1;
    KsWardenLogin(&b.fb);
    b.fb.Logout = 0;
    KsWardenLogin(&b.fb);
  };
  for (auto _ : state) blockLogin();
  state.counters["cycles_per_login"] = benchmark::Counter(static_cast<double>(cycles) / state.iterations());
  Tavik::Pointer<kest::IUserManagerService> manager =
      kest::Internal::findComService<kest::IUserManagerService>(Library::com(), "kest.User");
  auto managerLogin = [&] {
    Done d;
    uint32_t handle = 0;
    manager->loginUser("op", "abc12", &handle, &d);
    zr_com_pump_all(50);
    manager->logoutUser(handle);
  };
  zrbench::reportFloor(state, blockLogin, managerLogin);
}
BENCHMARK(BM_BlockLogin)->Unit(benchmark::kMicrosecond);

void BM_IdleLoginCycle(benchmark::State& state) {
  Library lib;
  LoginFb b(&lib.link);
  const uint64_t news = g_news.load();
  zrbench::HeapCounter heap;
  for (auto _ : state) {
    KsWardenLogin(&b.fb);
    benchmark::DoNotOptimize(b.fb.StatusID);
  }
  heap.report(state);
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(g_news.load() - news) / state.iterations());
  zrbench::FrameworkIdleBlock idle;
  if (!idle.active()) return state.SkipWithError("the framework's idle block is not active");
  zrbench::reportFloor(state, [&] { KsWardenLogin(&b.fb); }, [&] { idle.call(); });
}
BENCHMARK(BM_IdleLoginCycle);

// The answer written by hand for the floors: elements and groups by their writer calls,
// values through the same faceplate service calls as the reply makes.
class Plain {
 public:
  Plain(kest::IFaceplateService& fp, kest::IDataWriter& w) : fp_(fp), w_(w) {}
  void open(const char* tag, const char* id, const char* dt = nullptr) {
    w_.beginElement(tag);
    w_.addAttribute("ID", id);
    if (dt != nullptr) w_.addAttribute("DT", dt);
  }
  void close() { w_.endElement(); }
  void b(const char* name, uint8_t v) { fp_.writeBool(w_, name, v != 0); }
  void i(const char* name, int32_t v) { fp_.writeInt(w_, name, v); }
  void u(const char* name, uint32_t v) { fp_.writeUint(w_, name, v); }
  void r(const char* name, float v) { fp_.writeReal(w_, name, static_cast<double>(v)); }
  void t(const char* name, const char* v) { fp_.writeText(w_, name, v); }
  // A WSTRING of at most `units` units (its zero included) as UTF-8.
  void wide(const char* name, const WCHAR_T* text, size_t units) {
    char utf8[3 * 129 + 1];
    if (text == nullptr)
      utf8[0] = 0;
    else
      wardenbench::wideToUtf8(text, units, utf8, sizeof utf8 - 1);
    fp_.writeText(w_, name, utf8);
  }
  // The elements of an array named [0], [1], ...
  template <class T, size_t N, class Write>
  void array(const T (&a)[N], Write write) {
    for (size_t k = 0; k < N; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "[%u]", static_cast<unsigned>(k));
      write(name, a[k]);
    }
  }
  // A STRING field: its text up to its zero or its end.
  template <size_t N>
  void str(const char* name, const char (&text)[N]) {
    char copy[N];
    const size_t n = strnlen(text, N - 1);
    std::memcpy(copy, text, n);
    copy[n] = 0;
    fp_.writeText(w_, name, copy);
  }
  template <size_t N>
  void wide(const char* name, const WCHAR_T (&text)[N]) {
    wide(name, text, N);
  }
  void bools(std::initializer_list<std::pair<const char*, uint8_t>> values) {
    for (const auto& v : values) b(v.first, v.second);
  }
  void statusID(const char* group, const KsWardenStatusIDType& s) {
    open("Group", group);
    i("ID", s.ID);
    i("Severity", s.Severity);
    u("Code", s.Code);
    close();
  }
  void link(const KsComIdentType* l, const char* nullText) {
    open("Element", "KsLink", "KsComIdentType");
    if (l == nullptr) {
      fp_.writeError(w_, "Invalid Pointer", nullText);
    } else {
      open("Group", "struc_0->Internal");
      array(l->Internal, [&](const char* n, UDINT v) { u(n, v); });
      close();
    }
    close();
  }

 private:
  kest::IFaceplateService& fp_;
  kest::IDataWriter& w_;
};

// The value reply of `fb` against `floor` (the same answer written by hand), which must
// write the same answer.
template <class Fb, class Floor>
void faceplateCyclic(benchmark::State& state, const Fb& fb,
                     void (*cyclic)(const Tavik::Pointer<kest::IFaceplateService>&, kest::IDataWriter&, uint32_t),
                     Floor floor) {
  Tavik::Pointer<kest::IFaceplateService> fp =
      kest::Internal::findComService<kest::IFaceplateService>(Library::com(), "kest.Faceplate");
  NullWriter w;
  const uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&fb));
  {
    TextWriter path, plain;
    cyclic(fp, path, address);
    floor(*fp, plain, fb);
    if (path.text != plain.text) return state.SkipWithError("the floor writes another answer");
  }
  const uint64_t news = g_news.load();
  zrbench::HeapCounter heap;
  for (auto _ : state) cyclic(fp, w, address);
  heap.report(state);
  state.counters["allocs_per_reply"] =
      benchmark::Counter(static_cast<double>(g_news.load() - news) / state.iterations());
  zrbench::reportFloor(state, [&] { cyclic(fp, w, address); }, [&] { floor(*fp, w, fb); });
}

// The login block's value reply by hand.
void plainLogin(kest::IFaceplateService& fp, kest::IDataWriter& w, const KsWardenLogin_typ& fb) {
  Plain p(fp, w);
  p.open("Element", "KsWardenLogin");
  p.open("Group", "In");
  p.t("KsLink", "");
  p.b("Enable", fb.Enable);
  p.b("ErrorReset", fb.ErrorReset);
  p.i("LifeSign", fb.LifeSign);
  p.b("Login", fb.Login);
  p.b("Logout", fb.Logout);
  p.wide("UserName", fb.UserName, 129);
  p.t("Password", "*****");
  p.close();
  p.open("Group", "Out");
  p.b("Active", fb.Active);
  p.b("Error", fb.Error);
  p.i("StatusID", fb.StatusID);
  p.b("CommandBusy", fb.CommandBusy);
  p.b("CommandDone", fb.CommandDone);
  p.wide("CurrentUser", fb.CurrentUser, 51);
  p.i("CurrentLevel", fb.CurrentLevel);
  p.t("AccessRights", "");
  p.t("Info", "");
  p.close();
  p.close();
  p.link(fb.KsLink, "pFB->KsLink Pointer is 0");
  p.open("Element", "AccessRights", "KsWardenAccessRightEnum[0..19]");
  p.array(fb.AccessRights, [&](const char* n, KsWardenAccessRightEnum v) { p.i(n, v); });
  p.close();
  p.open("Element", "Info", "KsWardenLoginInfoType");
  p.i("AutoLogoutRemain", fb.Info.AutoLogoutRemain);
  p.open("Group", "pFB->Info.Diag");
  p.statusID("pFB->Info.Diag.StatusID", fb.Info.Diag.StatusID);
  p.close();
  p.close();
}

// The user-manager screen block's value reply by hand.
void plainCreate(Plain& p, const char* group, const KsWardenMgrUICreateType& c) {
  char id[64];
  p.open("Group", group);
  p.bools({{"ShowDialog", c.ShowDialog}, {"Lock", c.Lock}});
  std::snprintf(id, sizeof id, "%s.Dialog", group);
  p.open("Group", id);
  const KsWardenMgrUICreateDlgType& d = c.Dialog;
  p.u("LayerStatus", d.LayerStatus);
  p.wide("UserName", d.UserName);
  p.wide("FullName", d.FullName);
  std::snprintf(id, sizeof id, "%s.Dialog.Roles", group);
  p.open("Group", id);
  p.array(d.Roles, [&](const char* n, UINT v) { p.u(n, v); });
  p.close();
  std::snprintf(id, sizeof id, "%s.Dialog.RoleOption", group);
  p.open("Group", id);
  p.array(d.RoleOption, [&](const char* n, USINT v) { p.u(n, v); });
  p.close();
  p.t("NewPassword", "*****");
  p.t("ConfirmPassword", "*****");
  p.str("Language", d.Language);
  p.str("DisplayUnit", d.DisplayUnit);
  p.i("CriteriaNotMet", d.CriteriaNotMet);
  p.u("NewPasswordOk", d.NewPasswordOk);
  p.u("ConfirmPasswordOk", d.ConfirmPasswordOk);
  p.u("UserNameOk", d.UserNameOk);
  p.bools({{"Confirm", d.Confirm}, {"Cancel", d.Cancel}});
  p.close();
  p.close();
}

template <class Dialog>
void plainRoleDialog(Plain& p, const char* group, BOOL show, BOOL lock, const Dialog& d, const UINT* index) {
  char id[64];
  p.open("Group", group);
  p.bools({{"ShowDialog", show}, {"Lock", lock}});
  std::snprintf(id, sizeof id, "%s.Dialog", group);
  p.open("Group", id);
  p.u("LayerStatus", d.LayerStatus);
  p.wide("Name", d.Name);
  if (index != nullptr) p.u("Index", *index);
  p.i("Level", d.Level);
  p.i("LevelLimit", d.LevelLimit);
  p.b("Admin", d.Admin);
  std::snprintf(id, sizeof id, "%s.Dialog.AccessRights", group);
  p.open("Group", id);
  p.array(d.AccessRights, [&](const char* n, KsWardenAccessRightEnum v) { p.i(n, v); });
  p.close();
  std::snprintf(id, sizeof id, "%s.Dialog.AccessRightsLimit", group);
  p.open("Group", id);
  p.array(d.AccessRightsLimit, [&](const char* n, KsWardenAccessRightEnum v) { p.i(n, v); });
  p.close();
  p.bools({{"Confirm", d.Confirm}, {"Cancel", d.Cancel}});
  p.close();
  p.close();
}

void plainManagerUI(kest::IFaceplateService& fp, kest::IDataWriter& w, const KsWardenManagerUI_typ& fb) {
  Plain p(fp, w);
  p.open("Element", "KsWardenManagerUI");
  p.open("Group", "In");
  p.t("KsLink", "");
  p.bools({{"Enable", fb.Enable}, {"ErrorReset", fb.ErrorReset}});
  p.t("UISetup", "");
  p.t("UIConnect", "");
  p.close();
  p.open("Group", "Out");
  p.bools({{"Active", fb.Active}, {"Error", fb.Error}});
  p.i("StatusID", fb.StatusID);
  p.t("Info", "");
  p.close();
  p.close();
  p.link(fb.KsLink, "pFB->KsLink Pointer is 0");

  const KsWardenMgrUISetupType& setup = fb.UISetup;
  p.open("Element", "UISetup", "KsWardenMgrUISetupType");
  p.u("UserListSize", setup.UserListSize);
  p.u("RoleListSize", setup.RoleListSize);
  p.u("ScrollWindow", setup.ScrollWindow);
  p.str("FileDevice", setup.FileDevice);
  p.str("FileExtension", setup.FileExtension);
  p.open("Group", "pFB->UISetup.Confirmation");
  p.bools({{"OverwriteUser", setup.Confirmation.OverwriteUser}, {"OverwriteRole", setup.Confirmation.OverwriteRole}});
  p.close();
  p.close();

  p.open("Element", "UIConnect", "KsWardenMgrUIConnectType");
  if (fb.UIConnect == nullptr) {
    fp.writeError(w, "Invalid Pointer", "pFB->UIConnect Pointer is 0");
  } else {
    const KsWardenMgrUIConnectType& c = *fb.UIConnect;
    p.u("DefaultLayerStatus", c.DefaultLayerStatus);
    p.i("Status", c.Status);
    p.open("Group", "struc_2->User");
    {
      const KsWardenMgrUIUserListType& l = c.User.List;
      p.open("Group", "struc_2->User.List");
      p.open("Group", "struc_2->User.List.UserNames");
      p.array(l.UserNames, [&](const char* n, const WCHAR_T(&v)[51]) { p.wide(n, v); });
      p.close();
      p.open("Group", "struc_2->User.List.UserOptions");
      p.array(l.UserOptions, [&](const char* n, USINT v) { p.u(n, v); });
      p.close();
      p.u("MaxSelection", l.MaxSelection);
      p.u("SelectedIndex", l.SelectedIndex);
      p.bools({{"PageUp", l.PageUp}, {"StepUp", l.StepUp}, {"PageDown", l.PageDown}, {"StepDown", l.StepDown}});
      p.r("RangeStart", l.RangeStart);
      p.r("RangeEnd", l.RangeEnd);
      p.close();
      const KsWardenMgrUIUserInfoType& i = c.User.Info;
      p.open("Group", "struc_2->User.Info");
      p.wide("UserName", i.UserName);
      p.wide("FullName", i.FullName);
      p.open("Group", "struc_2->User.Info.Roles");
      p.array(i.Roles, [&](const char* n, UINT v) { p.u(n, v); });
      p.close();
      p.bools({{"Locked", i.Locked}, {"Expired", i.Expired}});
      p.u("RemainingAttempts", i.RemainingAttempts);
      p.str("Language", i.Language);
      p.str("DisplayUnit", i.DisplayUnit);
      p.u("Creation", i.Creation);
      p.u("FirstLogin", i.FirstLogin);
      p.u("LastLogin", i.LastLogin);
      p.close();
      plainCreate(p, "struc_2->User.Create", c.User.Create);
      plainCreate(p, "struc_2->User.Edit", c.User.Edit);
      p.bools({{"Remove", c.User.Remove}, {"Lock", c.User.Lock}});
    }
    p.close();
    p.open("Group", "struc_2->Role");
    {
      const KsWardenMgrUIRoleListType& l = c.Role.List;
      p.open("Group", "struc_2->Role.List");
      p.open("Group", "struc_2->Role.List.Names");
      p.array(l.Names, [&](const char* n, const WCHAR_T(&v)[51]) { p.wide(n, v); });
      p.close();
      p.u("SelectedIndex", l.SelectedIndex);
      p.u("MaxSelection", l.MaxSelection);
      p.bools({{"PageUp", l.PageUp}, {"StepUp", l.StepUp}, {"PageDown", l.PageDown}, {"StepDown", l.StepDown}});
      p.r("RangeStart", l.RangeStart);
      p.r("RangeEnd", l.RangeEnd);
      p.close();
      const KsWardenMgrUIRoleInfoType& i = c.Role.Info;
      p.open("Group", "struc_2->Role.Info");
      p.wide("Name", i.Name);
      p.u("Index", i.Index);
      p.i("Level", i.Level);
      p.b("Admin", i.Admin);
      p.open("Group", "struc_2->Role.Info.AccessRights");
      p.array(i.AccessRights, [&](const char* n, KsWardenAccessRightEnum v) { p.i(n, v); });
      p.close();
      p.close();
      const KsWardenMgrUIRoleEditType& e = c.Role.Edit;
      plainRoleDialog(p, "struc_2->Role.Edit", e.ShowDialog, e.Lock, e.Dialog, &e.Dialog.Index);
      const KsWardenMgrUIRoleCreateType& n = c.Role.Create;
      plainRoleDialog(p, "struc_2->Role.Create", n.ShowDialog, n.Lock, n.Dialog, nullptr);
      p.b("Remove", c.Role.Remove);
      p.open("Group", "struc_2->Role.SelectList");
      p.open("Group", "struc_2->Role.SelectList.Names");
      p.array(c.Role.SelectList.Names, [&](const char* k, const WCHAR_T(&v)[21]) { p.wide(k, v); });
      p.close();
      p.u("MaxSelection", c.Role.SelectList.MaxSelection);
      p.close();
    }
    p.close();
    const KsWardenUIMessageBoxType& m = c.MessageBox;
    p.open("Group", "struc_2->MessageBox");
    p.u("LayerStatus", m.LayerStatus);
    p.i("Type", m.Type);
    p.u("ErrorNumber", m.ErrorNumber);
    p.bools({{"Confirm", m.Confirm}, {"Cancel", m.Cancel}});
    p.close();
    const KsWardenMgrUIExportType& x = c.Export;
    p.open("Group", "struc_2->Export");
    p.b("ShowDialog", x.ShowDialog);
    p.open("Group", "struc_2->Export.Dialog");
    p.u("LayerStatus", x.Dialog.LayerStatus);
    p.str("FileName", x.Dialog.FileName);
    p.bools({{"Confirm", x.Dialog.Confirm}, {"Cancel", x.Dialog.Cancel}});
    p.close();
    p.close();
    const KsWardenMgrUIImportType& im = c.Import;
    p.open("Group", "struc_2->Import");
    p.b("ShowDialog", im.ShowDialog);
    p.open("Group", "struc_2->Import.Dialog");
    p.u("LayerStatus", im.Dialog.LayerStatus);
    p.open("Group", "struc_2->Import.Dialog.List");
    p.open("Group", "struc_2->Import.Dialog.List.FileNames");
    p.array(im.Dialog.List.FileNames, [&](const char* n, const char(&v)[256]) { p.str(n, v); });
    p.close();
    p.u("SelectedIndex", im.Dialog.List.SelectedIndex);
    p.u("MaxSelection", im.Dialog.List.MaxSelection);
    p.close();
    p.str("FileName", im.Dialog.FileName);
    p.bools({{"Users", im.Dialog.Users}, {"Roles", im.Dialog.Roles}, {"Confirm", im.Dialog.Confirm},
             {"Cancel", im.Dialog.Cancel}});
    p.close();
    const KsWardenMgrUIImportConfirmType& cd = im.ConfirmDialog;
    p.open("Group", "struc_2->Import.ConfirmDialog");
    p.u("LayerStatus", cd.LayerStatus);
    p.i("Type", cd.Type);
    p.wide("Name", cd.Name);
    p.u("NumberOfConflicts", cd.NumberOfConflicts);
    p.bools({{"ApplyForAll", cd.ApplyForAll}, {"Confirm", cd.Confirm}, {"Cancel", cd.Cancel}});
    p.close();
    p.close();
  }
  p.close();
  p.open("Element", "Info", "KsWardenInfoType");
  p.open("Group", "pFB->Info.Diag");
  p.statusID("pFB->Info.Diag.StatusID", fb.Info.Diag.StatusID);
  p.close();
  p.close();
}

void BM_FaceplateCyclicLogin(benchmark::State& state) {
  Library lib;
  KsWardenLogin_typ fb{};
  WCHAR_T user[] = {'o', 'p', 0};
  fb.KsLink = &lib.link;
  fb.UserName = user;
  for (int i = 0; i < 49; ++i) fb.CurrentUser[i] = 'u';  // with its NUL the text fills the 50-byte buffer
  faceplateCyclic(state, fb, &kest::webServiceFBcyclicKsWardenLogin, &plainLogin);
}
BENCHMARK(BM_FaceplateCyclicLogin);

void BM_FaceplateCyclicManagerUI(benchmark::State& state) {
  Library lib;
  static KsWardenMgrUIConnectType ui{};
  KsWardenManagerUI_typ fb{};
  fb.KsLink = &lib.link;
  fb.UIConnect = &ui;
  for (int r = 0; r < 20; ++r)
    for (int i = 0; i < 20; ++i) ui.User.List.UserNames[r][i] = static_cast<WCHAR_T>('a' + r);
  faceplateCyclic(state, fb, &kest::webServiceFBcyclicKsWardenManagerUI, &plainManagerUI);
}
BENCHMARK(BM_FaceplateCyclicManagerUI);

}  // namespace
