// Out of memory at the boundary of the platform's other services and C calls: data
// objects, the event logbook and its description provider, the text store, the element
// walk of process variables, the transfer, process-variable name, diagnostic, faceplate
// and package-version services. Every allocation of each call is failed once in turn:
// the call answers its refusal (no exception leaves it), what the platform holds stays
// as it was, a retry without the fault succeeds, and the end state equals the plain run's.
#include <dirent.h>
#include <stdlib.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "alloc_sweep.hpp"
#include "com_access.hpp"
#include "kest/platform/IBuilderService.hpp"
#include "kest/platform/IDiagnosticService.hpp"
#include "kest/platform/IDisplayService.hpp"
#include "kest/platform/IViewService.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IFaceplateService.hpp"
#include "kest/platform/IKitfoldService.hpp"
#include "zr/datobj.h"
#include "zr/eventlog.h"
#include "zr/file.h"
#include "zr/plk.h"
#include "zr/rtk.h"
#include "zr/task.h"
#include "zr/user.h"
#include "zr/pv.h"
#include "zr/pvconfig.h"
#include "zr/sim/com.h"
#include "zr/sim/datobj.h"
#include "zr/sim/display.h"
#include "zr/sim/eventlog.h"
#include "zr/sim/file.h"
#include "zr/sim/plk.h"
#include "zr/sim/pv.h"
#include "zr/sim/sm.h"
#include "zr/sm.h"
#include "zr/sim/user.h"
#include "zr/sim/view.h"
#include "zr/sim/reset.h"
#include "zr/symbols.h"
#include "gtest/gtest.h"

using zrtest::findAs;

namespace {

// A text longer than any short-string buffer, so that keeping it allocates.
const char* const kLong = "a value long enough to need its own storage on the heap";

// One REAL and three DINTs, so a walk over its elements has four stops.
struct Press {
  REAL speedOfTheMainDrive;
  DINT count[3];
};
Press g_press;

// Counts what the transfer service tells it. The name matches the variable and member that
// declarePress declares.
struct Reference : kest::IPvReference {
  void suspend() override {}
  void setInvalid() override { ++invalid; }
  void update(IEC_TYPE, void*, unsigned long, unsigned long, long) override { ++updates; }
  const char* name() const override { return "gPressOfTheSecondLine.speedOfTheMainDrive"; }
  int updates = 0, invalid = 0;
};
// Kept for the whole program, so its counters carry over from run to run and must be zeroed by
// whoever compares them.
Reference& reference() { static Reference r; return r; }

// Does nothing: the faceplate rows need a function to connect, not its effect.
void handler(kest::IDataReader*, kest::IDataWriter&, kest::IDataReader&, uint32_t) {}

struct UpdateCount : kest::View::IGetMethod {
  int32_t onRequest(kest::View::IDataGet&, kest::View::IDataSet&) override { return 0; }
};
UpdateCount& updateCount() { static UpdateCount m; return m; }

UDINT g_ident = 0;  // the data object the calls work on

// Describes Press to the platform with the compiler's own offsets, so member addresses agree with
// the real layout. The bounds 0 and 2 give the three elements of count.
void declarePress() {
  zr_pv_type* t = zr_pv_struct("PressType", sizeof(Press));
  zr_pv_member(t, "speedOfTheMainDrive", offsetof(Press, speedOfTheMainDrive), zr_pv_basic(ZR_IEC_REAL));
  zr_pv_member(t, "count", offsetof(Press, count), zr_pv_array(zr_pv_basic(ZR_IEC_DINT), 0, 2));
  ASSERT_EQ(0u, zr_pv_declare("gPressOfTheSecondLine", &g_press, t));
}

void createObject() {
  // Static, so the address handed over as a 32-bit number stays valid. The length is 20: 19
  // characters and the closing zero, which the checks rely on when they read the content as a
  // string.
  static const char bytes[] = "recipe of the press";
  DatObjCreate_typ c{};
  c.enable = TRUE;
  c.pName = "PressRcp";
  c.MemType = 2;
  c.len = sizeof bytes;
  c.pCpyData = static_cast<UDINT>(reinterpret_cast<uintptr_t>(bytes));
  DatObjCreate(&c);
  ASSERT_EQ(0u, c.status);
  // Later calls in the same run find the object through this ident.
  g_ident = c.ident;
}

// A host folder for the file device "HD", made once for the program.
const std::string& hostFolder() {
  static const std::string dir = [] {
    // mkdtemp writes the name it made over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/zr_oom_XXXXXX";
    return std::string(mkdtemp(tmpl) != nullptr ? tmpl : "");
  }();
  return dir;
}
// Called from set-up steps, after the reset of each run; the host folder behind the device stays
// the same.
void fileDevice() { ASSERT_EQ(0u, zr_file_device_set("HD", hostFolder().c_str())); }
// Platform structures take texts as 32-bit addresses. The text must outlive the call, which
// literals do.
UDINT A(const char* text) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(text)); }
// Calls a function block again and again with the same structure until it stops answering
// FILE_BUSY. The structure carries the state between the calls, so it is passed by reference and
// the result is read from it afterwards.
template <class T>
UINT fileCall(void (*fn)(T*), T& r) {
  r.enable = TRUE;
  do fn(&r);
  while (r.status == FILE_BUSY);
  return r.status;
}
std::string folderEntries() {
  std::string names;
  if (DIR* d = opendir(hostFolder().c_str())) {
    // Entries starting with a dot are skipped, which leaves out the folder itself and its parent.
    // Names come in the order the host gives them.
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names += std::string(" ") + e->d_name;
    closedir(d);
  }
  return names;
}
void removeFile(const char* name) {  // allocates nothing: it runs within the swept calls
  char path[512];
  // The path is built in a fixed buffer, as a std::string could allocate. The result of remove is
  // ignored, so a file that does not exist is no error.
  std::snprintf(path, sizeof path, "%s/%s", hostFolder().c_str(), name);
  std::remove(path);
}

// Fills a fixed text field: zeros throughout, then at most its size less one, so it stays
// terminated even when the text is cut. The field is taken by reference to keep its array type;
// through a pointer, sizeof would give the size of the pointer.
template <class T>
void userText(T& field, const char* text) {
  std::memset(field, 0, sizeof field);
  std::strncpy(field, text, sizeof field - 1);
}
// Creates the user and the role but does not join them, so that assigning the role is left to the
// call under examination.
void usersAndRoles() {
  ASSERT_EQ(0, zr_user_seed_role("Operators of the second line"));
  ASSERT_EQ(0, zr_user_seed_user("operator of the second line", "abc12"));
}

// Sets up the interface and the node that the plCECreate row addresses; the numbers 3 and 1 return
// in its channel name.
void driveNetwork() {
  ZR_PLK_IF_CFG c{"IF3", 3, 400, 2, 4, 1};
  ASSERT_EQ(0u, zr_plk_add_interface(&c));
  ASSERT_EQ(0u, zr_plk_add_node(3, 1, FALSE));
}
// Storage for the cyclic channel, kept outside the call because its address is handed to the
// platform. The 12 SINTs asked for take 12 of the 16 bytes.
unsigned char g_cyclic[16];

// What the platform holds that these calls could change.
std::string held() {
  // Puts the platform's state into one string, so that two moments can be compared at once and a
  // difference can be read from the output. A platform area that a new row can change needs an
  // entry here, or a leftover in it goes unnoticed.
  std::string s = "objects " + std::to_string(zr_datobj_count()) + " attached " +
                  std::to_string(zr_datobj_attach_balance());
  // Looks the object up by name and leaves this part out when there is none. The memory type is
  // written too, so a move done halfway would show as 3 where 2 was expected. The length less one
  // drops the closing zero: 20 bytes give 19 characters.
  DatObjInfo_typ info{};
  info.enable = TRUE;
  info.pName = "PressRcp";
  DatObjInfo(&info);
  if (info.status == 0)
    s += " PressRcp " + std::to_string(info.MemType) + " " +
         std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(info.pDatObjMem)), info.len - 1);
  s += " log " + std::to_string(zr_eventlog_count(EVLOG_SYSTEM_LOGBOOK));
  s += " diag " + std::to_string(zr_diag_count()) + "/" + std::to_string(zr_diag_live_events());
  // A refused faceplate call is recorded like any refused call: its connections tell.
  s += " faceplate " + std::to_string(zr_faceplate_connections());
  s += " kitfold " + std::to_string(zr_kitfold_count()) + " builder " + std::to_string(zr_builder_count());
  char methods[256] = "";
  // The text shows which methods are registered for the root registry, so a method entered by a
  // refused call would appear here.
  zr_view_methods(GetServiceRegistry()->getInstanceName(), methods, sizeof methods);
  s += std::string(" view ") + methods;
  // Open handles are counted beside the file names, because a refused call could leave a handle
  // without leaving a file, or the reverse.
  s += " files" + folderEntries() + " open " + std::to_string(zr_file_open_handles());
  s += " users " + std::to_string(zr_user_count()) + "/" + std::to_string(zr_user_role_count()) + "/" +
       std::to_string(zr_user_has_role("operator of the second line", "Operators of the second line")) + " lists " +
       std::to_string(zr_user_open_lists());
  s += " plk " + std::to_string(zr_plk_entry_count());
  s += " sm " + std::to_string(zr_sm_outstanding());
  // Appears once the property can be read, so a property set in spite of a refusal would change
  // the string.
  char badge[ZR_USER_PROPERTY_MAX] = "";
  if (rbacGetProperty(2, "operator of the second line", "Badge number of the operator", badge, sizeof badge))
    s += std::string(" badge ") + badge;
  return s;
}

// Moves the object to memory type 3 and checks the outputs in both cases: success gives a new
// ident and the unchanged content, a refusal gives ident 0.
UINT moveObject() {
  DatObjMove_typ m{};
  m.enable = TRUE;
  m.ident = g_ident;
  m.MemType = 3;
  DatObjMove(&m);
  if (m.status == 0) {
    EXPECT_NE(0u, m.identNew);
    EXPECT_STREQ("recipe of the press", reinterpret_cast<const char*>(static_cast<uintptr_t>(m.pDatObjMem)));
  } else {
    EXPECT_EQ(0u, m.identNew);
  }
  return m.status;
}

// One call to examine. operate answers 0 on success and exactly the refusal value otherwise,
// whatever the platform call itself answers, so rows translate booleans and lengths into that
// form.
struct Case {
  const char* name;
  std::function<void()> setUp;  // after the reset
  std::function<int32_t()> operate;
  int32_t refusal;
  std::function<void()> undo = nullptr;  // after a successful call, outside the swept run
};

UDINT g_handle = 0;        // what a successful call opened
// Kernel handles are never given out twice: a refused creation that entered nothing
// leaves the next creation the handle after the last one made.
UDINT g_lastKernelHandle = 0;
// If the last creation gave handle 7, the next must give 8; a 9 would mean that a refused attempt
// in between used one up. The first call has nothing to compare with, so 0 skips the check.
void nextKernelHandle() {
  if (g_lastKernelHandle != 0) {
    EXPECT_EQ(g_lastKernelHandle + 1, g_handle) << "a refused creation entered an object";
  }
  // The fifo and critical section rows share this value. A row that creates kernel objects without
  // calling this function would break the sequence if it stood between them.
  g_lastKernelHandle = g_handle;
}
// Made by a set-up step, so its creation is not part of the call whose allocations are failed.
RTK_HANDLE g_fifo = 0;
void* g_sm = nullptr;
UDINT g_list[2] = {0, 0};  // the user list a successful call made

// The table is built once, on first use. Its lambdas capture nothing, so set-up, call and undo
// hand values to each other through the g_ variables above.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"DatObjCreate", nullptr,
       [] {
         DatObjCreate_typ c{};
         c.enable = TRUE;
         c.pName = "Blank";
         c.MemType = 3;
         c.len = 4096;  // zero-filled: no source given
         DatObjCreate(&c);
         return static_cast<int32_t>(c.status);
       },
       static_cast<int32_t>(DATOBJ_ERR_NO_MEMORY)},
      {"DatObjMove", createObject, [] { return static_cast<int32_t>(moveObject()); },
       static_cast<int32_t>(DATOBJ_ERR_NO_MEMORY)},
      {"DatObjAttach", createObject,
       [] {
         DatObjAttach_typ a{};
         a.enable = TRUE;
         a.ident = g_ident;
         DatObjAttach(&a);
         return static_cast<int32_t>(a.status);
       },
       static_cast<int32_t>(DATOBJ_ERR_NO_MEMORY)},
      {"eventLogWrite", nullptr,
       [] {
         UDINT id = 0;
         return eventLogWrite(eventLogHandleGet(EVLOG_SYSTEM_LOGBOOK), 0x40000001, 0, 0, 0, 0, nullptr, "press", &id);
       },
       EVLOG_ERR_WRITE},
      {"evdescGetFromEventId", [] { zr_text_set("$event", "0x40000001", "en", "Overheat of {1} at {2} degrees"); },
       [] {
         unsigned char blob[64];
         const UDINT b = evblobCreateToBuffer(blob, sizeof blob, EVBLOB_FORMAT);
         evblobAddString(b, kLong);
         evblobAddDouble(b, 81.5);
         // Filled beforehand, so the check below can tell a text that was cleared from one that
         // was left untouched.
         char text[256] = "stale";
         // Creating the provider may itself be refused. The handle is passed on unchecked, and the
         // description call then reports it as an unknown provider.
         const UDINT provider = evdescInitializeProvider(nullptr);
         const DINT r = evdescGetFromEventId(provider, text, sizeof text, 0x40000001, "en", blob, evblobGetSize(b),
                                             EVBLOB_FORMAT);
         evdescDeInitializeProvider(provider);
         if (r < 0) {
           EXPECT_STREQ("", text);
         }
         // A provider refused for want of memory answers as an unknown one; a description
         // answers its length.
         if (r == -EVDESC_ERR_PROVIDER) return static_cast<DINT>(-EVDESC_ERR_NO_MEMORY);
         // A description answers its length, for instance 40; that becomes 0, the table's sign of
         // success.
         return r < 0 ? r : 0;
       },
       -EVDESC_ERR_NO_MEMORY},
      {"pveiIterateElements", declarePress,
       [] {
         UDINT address = 0, info = 0;
         // The function is not linked directly but looked up by name, and the 32-bit address found
         // is turned into a function pointer.
         EXPECT_EQ(0u, SystemGotSearch("pveiIterateElements", &address, &info, 0));
         auto iterate = reinterpret_cast<pveiIterateElements_t>(static_cast<uintptr_t>(address));
         // The callback counts and answers true, so the walk is not stopped early. Four is one
         // REAL and three array elements. After a refusal the number seen is not checked.
         int seen = 0;
         const bool ok = iterate(
             "gPressOfTheSecondLine", [](PVELEM*, void* n) { return ++*static_cast<int*>(n) > 0; }, &seen);
         if (ok) {
           EXPECT_EQ(4, seen);
         }
         return ok ? 0 : 1;
       },
       1},
      {"PVName getName", declarePress,
       [] {
         // The name is searched by the address of the variable, which is why it must be declared
         // first.
         char name[64];
         return findAs<kest::IPVNameService>("kest.Com.PVName")
             ->getName(name, sizeof name, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&g_press)), 0, 1);
       },
       static_cast<int32_t>(ZR_PVCONFIG_ERR_REFUSED)},
      {"Transfer registerReference", declarePress,
       [] {
         auto transfer = findAs<kest::ITransferService>("kest.Com.Transfer");
         // The reference is static and remembers earlier runs, so the counter starts again before
         // it is compared.
         reference().updates = 0;
         const int32_t r = transfer->registerReference(&reference());
         // Registered: updated at once; refused: never reached.
         EXPECT_EQ(r == 0 ? 1 : 0, reference().updates);
         // Done after a refusal as well, so the row leaves no registration behind and needs no
         // undo.
         transfer->unregisterReference(&reference());
         return r;
       },
       kest::ITransferService::FAULT},
      {"Diag createEvent and sendEvent", nullptr,
       [] {
         auto diag = findAs<kest::IDiagnosticService>("kest.Com.Diag");
         Tavik::Pointer<kest::IDiagnosticService::LogEvent> event;
         int32_t r = diag->createEvent(event, static_cast<int32_t>(0x80001234u), {}, "press");
         if (r == 0) {
           // The result of attaching is not read here, so running out of memory in it has to come
           // out through the answer of sendEvent. An event that could not be created is neither
           // filled nor sent.
           event->attach(kLong);
           r = diag->sendEvent(event);
         }
         return r;
       },
       ZR_COM_ERR_REFUSED},
      {"Faceplate connect", nullptr,
       [] { return findAs<kest::IFaceplateService>("kest.Faceplate")->connect(kLong, handler, 7); },
       ZR_COM_ERR_REFUSED},
      {"Faceplate disconnect",
       [] { ASSERT_EQ(0, findAs<kest::IFaceplateService>("kest.Faceplate")->connect(kLong, handler, 7)); },
       [] { return findAs<kest::IFaceplateService>("kest.Faceplate")->disconnect(kLong); }, ZR_COM_ERR_REFUSED},
      {"FileCreate", [] { fileDevice(); removeFile("recipe of the press.csv"); },
       [] {
         FileCreate_typ c{};
         c.pDevice = A("HD");
         c.pFile = A("recipe of the press.csv");
         // The structure is local, so the handle is copied out for the undo step, which closes the
         // file.
         const UINT st = fileCall(&FileCreate, c);
         g_handle = c.ident;
         return static_cast<int32_t>(st);
       },
       static_cast<int32_t>(FILE_ERR_NO_SPACE),
       [] {
         FileClose_typ close{};
         // Closed before the file is deleted, so that neither a handle nor a name remains.
         close.ident = g_handle;
         EXPECT_EQ(0u, fileCall(&FileClose, close));
         removeFile("recipe of the press.csv");  // a retry creates it again
       }},
      {"DirOpen", fileDevice,
       [] {
         DirOpen_typ o{};
         o.pDevice = A("HD");
         const UINT st = fileCall(&DirOpen, o);
         g_handle = o.ident;
         return static_cast<int32_t>(st);
       },
       static_cast<int32_t>(FILE_ERR_NO_SPACE),
       [] {
         DirClose_typ close{};
         // The listing was opened by the call itself, so it is closed here to bring the count of
         // open handles back.
         close.ident = g_handle;
         EXPECT_EQ(0u, fileCall(&DirClose, close));
       }},
      {"ZrUserCreate", nullptr,
       [] {
         ZrUserCreate_typ c{};
         c.enable = TRUE;
         userText(c.userName, "operator of the second line");
         ZrUserCreate(&c);
         return c.status;
       },
       ZR_USER_ERR_NO_MEMORY, [] { EXPECT_EQ(0, zr_user_external_delete_user("operator of the second line")); }},
      {"ZrUserAssignRole", usersAndRoles,
       [] {
         ZrUserAssignRole_typ a{};
         a.enable = TRUE;
         userText(a.userName, "operator of the second line");
         userText(a.roleName, "Operators of the second line");
         ZrUserAssignRole(&a);
         return a.status;
       },
       ZR_USER_ERR_NO_MEMORY,
       [] {
         // Takes the role away again, so that a repeated call starts with the user and the role
         // unconnected.
         ZrUserReleaseRole_typ r{};
         r.enable = TRUE;
         userText(r.userName, "operator of the second line");
         userText(r.roleName, "Operators of the second line");
         ZrUserReleaseRole(&r);
         EXPECT_EQ(0, r.status);
       }},
      {"ZrUserInitList", usersAndRoles,
       [] {
         ZrUserInitList_typ l{};
         l.enable = TRUE;
         l.kind = ZR_USER_LIST_USERS;
         ZrUserInitList(&l);
         // The handle has two words and the structure ends with this lambda. Both are copied,
         // because the destroy call takes the address of the pair.
         g_list[0] = l.handle[0];
         g_list[1] = l.handle[1];
         return l.status;
       },
       ZR_USER_ERR_NO_MEMORY,
       [] {
         ZrUserDestroyList_typ d{};
         d.enable = TRUE;
         d.pHandle = static_cast<UDINT>(reinterpret_cast<uintptr_t>(g_list));
         ZrUserDestroyList(&d);
         EXPECT_EQ(0, d.status);
       }},
      {"rbacSetProperty", usersAndRoles,
       [] { return rbacSetProperty(2, "operator of the second line", "Badge number of the operator", kLong) ? 0 : 1; },
       1},
      {"rbacGetProperty",
       [] {
         // The property is stored during set-up, so the call examined is the reading alone.
         usersAndRoles();
         ASSERT_TRUE(rbacSetProperty(2, "operator of the second line", "Badge number of the operator", kLong));
       },
       [] {
         char badge[ZR_USER_PROPERTY_MAX] = "";
         const bool ok = rbacGetProperty(2, "operator of the second line", "Badge number of the operator", badge,
                                         sizeof badge);
         // A successful read must give the whole text; the buffer is compared only then.
         if (ok) {
           EXPECT_STREQ(kLong, badge);
         }
         return ok ? 0 : 1;
       },
       1},
      {"plCECreate", driveNetwork,
       [] {
         UDINT h = 0;
         const UINT st = plCECreate("%QBPL3.1.32:SINT[12]", g_cyclic, 2, &h);
         // A refusal must not leave a handle behind that the caller could take for a real one.
         if (st != 0) {
           EXPECT_EQ(0u, h);
         }
         return static_cast<int32_t>(st);
       },
       static_cast<int32_t>(PL_ERR_NO_MEMORY)},
      {"RtkCreateFifo", nullptr,
       [] { return static_cast<int32_t>(RtkCreateFifo("messages of the second line", 256, &g_handle)); },
       RTK_ERR_NO_MEMORY,
       [] {
         // The handle is compared before the object is deleted, and the deletion brings the kernel
         // back to its state before the call.
         nextKernelHandle();
         EXPECT_EQ(RTK_OK, RtkDeleteFifo(g_handle));
       }},
      {"RtkCreateCriticalSection", nullptr,
       [] { return static_cast<int32_t>(RtkCreateCriticalSection("section of the second line", &g_handle)); },
       RTK_ERR_NO_MEMORY,
       [] {
         nextKernelHandle();
         EXPECT_EQ(RTK_OK, RtkDeleteCriticalSection(g_handle));
       }},
      {"RtkWriteFifo", [] { ASSERT_EQ(RTK_OK, RtkCreateFifo("messages", 256, &g_fifo)); },
       [] {
         // The closing zero is sent along with the text, so the reader gets a complete string.
         // Missing memory is answered here like a full fifo.
         static const char message[] = "move axis X1 to 100";
         return static_cast<int32_t>(RtkWriteFifo(g_fifo, message, sizeof message));
       },
       RTK_ERR_FIFO_FULL,
       [] {
         char got[64] = {};
         // Reading empties the fifo again. The second read has to fail: a message stored by an
         // attempt that was reported as refused would be delivered here.
         UDINT n = 0;
         EXPECT_EQ(RTK_OK, RtkReadFifo(g_fifo, got, sizeof got, 0, &n));
         EXPECT_STREQ("move axis X1 to 100", got);
         EXPECT_NE(RTK_OK, RtkReadFifo(g_fifo, got, sizeof got, 0, &n)) << "one message only";
       }},
      {"SM_malloc", nullptr,
       [] {
         // A null pointer is the only sign of refusal, so it is turned into 1. The block is kept
         // for the undo step to free.
         g_sm = SM_malloc(0, 100);
         return g_sm != nullptr ? 0 : 1;
       },
       1, [] { EXPECT_EQ(0u, SM_free(g_sm)); }},
      {"Server addGetMethod", nullptr,
       [] {
         // The method object is static, so the registration may outlive this call.
         return findAs<kest::IViewService>("kest.Server")
             ->addGetMethod(GetServiceRegistry(), "GetUpdateCountOfTheSecondLine", &updateCount(), 0);
       },
       ZR_COM_ERR_REFUSED},
      {"Builder build", nullptr,
       [] { return findAs<kest::IBuilderService>("kest.Builder")->build("kswarden", "Application/kest/Config", 0, 0, 0, 0); },
       ZR_COM_ERR_REFUSED},
      {"Kitfold versionEvent", nullptr,
       [] { return findAs<kest::IKitfoldService>("kest.Kitfold")->versionEvent(kLong, "1.02.3", 7, "press"); },
       ZR_COM_ERR_REFUSED},
  };
  return table;
}

TEST(PlatformOutOfMemory, EveryAllocationOfACallFailedInTurnIsAnsweredWithItsRefusal) {
  for (const Case& t : cases()) {
    // Names the table row in a failure, as the checks are shared between the rows.
    SCOPED_TRACE(t.name);
    // The reset comes first, because it would wipe out what the set-up step creates. The ident is
    // cleared so that a row without set-up cannot work on an object of an earlier row.
    auto prepare = [&] {
      zr_platform_reset();
      g_ident = 0;
      if (t.setUp) t.setUp();
    };
    // The sweep gets the state text to compare, a check that accepts the row's exact refusal and
    // no other error, and the undo step for calls that succeeded.
    const uint32_t refused = zrtest::alloc::sweepRefusals(
        prepare, t.operate, {held, [&](int32_t st) { return st == t.refusal; }, nullptr, t.undo});
    // Guards against an empty success: a call that allocates nothing would have no failed run, and
    // its row would prove nothing.
    EXPECT_GT(refused, 0u);
  }
}

// The text store and the display service answer from views of the caller's texts: a
// look-up allocates nothing, so it cannot fail on the host's memory at all.
TEST(PlatformOutOfMemory, TextAndDisplayLookUpsAllocateNothing) {
  zr_platform_reset();
  // The German text is the long one and the English one is short, so the result shows which
  // language answered.
  zr_text_set("Press.Alarms", "Overheat.Long", "de", kLong);
  zr_text_set("Press.Alarms", "Overheat.Long", "en", "Overheat");
  struct Look {
    const char* language;
    DINT status;
    const char* text;
  };
  // German has its own text. French has none for this key and gets the English "Overheat" with
  // status 0, so a missing language is not an error.
  for (const Look& l : {Look{"de", 0, kLong}, Look{"fr", 0, "Overheat"}, Look{"", 0, "Overheat"}}) {
    SCOPED_TRACE(l.language);
    char text[128] = "stale";
    // The allocation counter is read right before and right after the look-up, so that the
    // bookkeeping of the test itself stays outside the span.
    const uint32_t before = zrtest::alloc::count();
    EXPECT_EQ(l.status, textSysFetchText("Press.Alarms", "Overheat.Long", l.language, text, sizeof text));
    EXPECT_EQ(before, zrtest::alloc::count());
    EXPECT_STREQ(l.text, text);
  }
  zr_display_set_system("metric units of the second line", 2);
  // The service is looked up before the counter is read, so what that costs is not charged to the
  // query.
  auto display = findAs<kest::IDisplayService>("kest.Com.Display");
  // One unit is the one set above and the other is unknown, so both the hit and the miss are
  // measured.
  for (const char* unit : {"metric units of the second line", "imperial units of the second line"}) {
    const uint32_t before = zrtest::alloc::count();
    display->measurementSystem(unit);
    EXPECT_EQ(before, zrtest::alloc::count()) << unit;
  }
  // A miss must clear the buffer and not leave the old text in it, and it must do so without
  // allocating, just like a hit.
  char text[16] = "stale";
  const uint32_t before = zrtest::alloc::count();
  EXPECT_EQ(TEXTSYS_ERR_NOT_FOUND, textSysFetchText("Press.Alarms", "Missing", "de", text, sizeof text));
  EXPECT_EQ(before, zrtest::alloc::count());
  EXPECT_STREQ("", text);
}

}  // namespace
