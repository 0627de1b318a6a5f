// The logger block's faceplate through the loaded library: the connection made by the
// logger's setup, the interface answer ("FBinit"), the value answer ("FBcyclic") with
// and without the references connected, and the query errors.
#include "kest/platform/IDataWriter.hpp"
#include "kest/platform/IFaceplateService.hpp"
#include "kest/Status.hpp"
#include "faceplate_text.hpp"
#include "logger_screen.hpp"
#include "query_reader.hpp"

namespace kscomtest {
namespace {

using zrtest::TextWriter;
using zrtest::topIds;
using Query = zrtest::QueryReader;

// Works on the calls the platform has recorded: connected() looks up the handler and argument the
// logger registered, and ask() then calls that handler directly, as the platform would for a
// query. A test therefore runs start() first, then connected(), then ask().
class Faceplate : public LoggerScreen {
 protected:
  // The handler and argument of the connection the logger made.
  void connected() {
    // The loop has no break, so with several accepted connections the last one is kept. Refused
    // connects and calls of other kinds are passed over.
    for (uint32_t i = 0; i < zr_faceplate_count(); ++i) {
      zr_faceplate_call c;
      zr_faceplate_get(i, &c);
      if (c.kind == ZR_FACEPLATE_CONNECT && c.status == 0) {
        EXPECT_STREQ(c.a, "Screen");
        // The record holds the handler as an integer, so it is brought to pointer width before it
        // becomes a function pointer again.
        handler_ = reinterpret_cast<kest::FaceplateHandler>(static_cast<uintptr_t>(c.handler));
        argument_ = c.argument;
      }
    }
    // ASSERT_NE needs a function returning void, which is why the handler is handed over in a
    // member instead of as a result.
    ASSERT_NE(handler_, nullptr);
  }
  // Writer and reader are new for each call, so the text holds one answer only. The argument is
  // passed in rather than taken from argument_, which lets tests send 0 or the address of another
  // instance.
  std::string ask(const char* query, uint32_t argument) {
    TextWriter w;
    Query q(query);
    handler_(nullptr, w, q, argument);
    return w.text;
  }

  kest::FaceplateHandler handler_ = nullptr;
  uint32_t argument_ = 0;
};

TEST_F(Faceplate, InterfaceAnswerDescribesTheBlockAndItsTypes) {
  start();
  connected();
  // The argument is the instance's address in 32 bits; it is how the value answer finds the block
  // to read.
  EXPECT_EQ(argument_, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(inst_.get())));
  const std::string init = ask("FBinit", argument_);
  // Whole vectors are compared, so the order and number of the elements count as well as their
  // names.
  EXPECT_EQ(topIds(init),
            (std::vector<std::string>{"KsComLoggerUI", "KsComIdentType", "KsComConfigScopeEnum", "KsComLoggerUISetupType",
                                      "KsComLoggerUIConnectType", "KsComLoggerUIInfoType", "KsComLoggerUIStatusEnum",
                                      "KsComLoggerUILoggerListType", "KsComDiagType", "KsComLoggerUIDateTimeType",
                                      "KsComFacilitiesEnum", "KsComSeveritiesEnum", "KsComStatusIDType",
                                      "KsComErrorEnum"}));
  // rfind with position 0 can match only at the start, so this is a "begins with" check.
  EXPECT_EQ(init.rfind("(Element ID=KsComLoggerUI DT=FB(Group ID=In(Member ID=KsLink DT=KsComIdentType Kind=par Flag=0 Text=)"
                       "(Member ID=Enable DT=BOOL Kind=par Flag=0 Text=)",
                       0),
            0u);
  for (const char* piece :
       {"(Member ID=UIConnect DT=KsComLoggerUIConnectType Kind=cmd Flag=0 Text=)(Member ID=Clear DT=BOOL Kind=cmd",
        "(Group ID=Out(Member ID=Active DT=BOOL Kind=par",
        "(Member ID=Info DT=KsComLoggerUIInfoType Kind=cmd Flag=0 Text=))",
        "(Element ID=KsComLoggerUISetupType DT=struc(Field ID=LoggerListSize DT=UINT Default=20 Text=)"
        "(Field ID=LoggerScrollWindow DT=USINT Default=0 Text=))",
        "(Field ID=Time DT=KsComLoggerUIDateTimeType[0..19] Default= Text=)",
        "(Field ID=Internal DT=UDINT[0..1] Default= Text=)",
        "(Enum ID=ksCOM_FAC_UNDEFINED Value=-1 Text=)",
        "(Enum ID=ksCOM_ERR_WRONG_FILTER_STRING Value=-1064238841 Text=)",
        "(Enum ID=ksCOM_ERR_COMPONENT_NOT_FOUND Value=-1064238840 Text=))"}) {
    EXPECT_NE(init.find(piece), std::string::npos) << piece;
  }
  // Argument 0 is accepted here because the interface text does not depend on an instance;
  // FBcyclic answers the same argument with an error.
  EXPECT_EQ(ask("FBinit", 0), init) << "the same for every connection";
}

// The handler asks for the communication service at every call: while "kest.Com" is
// missing it gives no answer, and it answers again once the service is back.
TEST_F(Faceplate, HandlerFollowsTheCommunicationServiceAsThePlatformNamesIt) {
  start();
  connected();
  const std::string init = ask("FBinit", argument_);
  // Without this check, an answer that was empty from the start would let the comparisons below
  // pass.
  ASSERT_FALSE(init.empty());
  ASSERT_TRUE(zr_com_withdraw("kest.Com"));
  EXPECT_EQ(ask("FBinit", argument_), "");
  ASSERT_TRUE(zr_com_republish("kest.Com"));
  EXPECT_EQ(ask("FBinit", argument_), init);
}

TEST_F(Faceplate, QueryErrors) {
  start();
  connected();
  // A null query and an empty one are different errors: the empty one counts as an unknown query
  // with an empty detail. FBcyclicX shows that the name must match in full, not just by its
  // beginning.
  EXPECT_EQ(ask(nullptr, argument_), "(Error Text=Query missing Detail=n/a)");
  EXPECT_EQ(ask("FBcyclicX", argument_), "(Error Text=Unknown Query Detail=FBcyclicX)");
  EXPECT_EQ(ask("", argument_), "(Error Text=Unknown Query Detail=)");
  EXPECT_EQ(ask("FBcyclic", 0), "(Error Text=Invalid Pointer Detail=Functionblock Instance Pointer is 0)");
}

TEST_F(Faceplate, ValueAnswerShowsTheScreen) {
  start();
  connected();
  logMany(3);
  cycle();
  const std::string v = ask("FBcyclic", argument_);
  EXPECT_EQ(topIds(v), (std::vector<std::string>{"KsComLoggerUI", "KsLink", "UISetup", "UIConnect", "Info"}));
  // Structures and references have an empty V= in the block's own element and are written out in
  // elements of their own. The list shows the newest entry first: after three entries, [0] is
  // event 3 and [1] is event 2.
  for (const char* piece :
       {"(Group ID=In(Value ID=KsLink V=)(Value ID=Enable V=1)(Value ID=ErrorReset V=0)(Value ID=Scope V=0)"
        "(Value ID=EntryFilter V=)(Value ID=BufferSize V=0)(Value ID=UISetup V=)(Value ID=UIConnect V=)"
        "(Value ID=Clear V=0))(Group ID=Out(Value ID=Active V=1)(Value ID=Error V=0)(Value ID=StatusID V=0)"
        "(Value ID=Info V=))",
        "(Group ID=struc_2->List.Message(Value ID=[0] V=event 3)(Value ID=[1] V=event 2)",
        "(Group ID=struc_2->List.Time[19](Value ID=DateTime",
        "(Group ID=struc_2->List.Component(Value ID=[0] V=Line1)",
        "(Value ID=RangeStart V=0)(Value ID=RangeEnd V=100))(Value ID=Clear V=0)(Value ID=SearchFilter V=))",
        "(Element ID=Info DT=KsComLoggerUIInfoType(Value ID=CurrentBufferEntries V=3)(Group ID=pFB->Info.Diag"
        "(Group ID=pFB->Info.Diag.StatusID(Value ID=ID V=0)"}) {
    EXPECT_NE(v.find(piece), std::string::npos) << piece;
  }
  // The two words are known only at run time, so the expected piece is built from them. With two
  // ten-digit values it takes 82 characters and the terminator, which fits in 96.
  char words[96];
  std::snprintf(words, sizeof words, "(Group ID=struc_0->Internal(Value ID=[0] V=%u)(Value ID=[1] V=%u))",
                link_.Internal[0], link_.Internal[1]);
  EXPECT_NE(v.find(words), std::string::npos);
}

// True means the reference stays connected; false means it is set to null in the copy.
struct Unconnected {
  bool link;
  bool screen;
};

// Faceplate already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class FaceplateUnconnected : public Faceplate, public ::testing::WithParamInterface<Unconnected> {};

TEST_P(FaceplateUnconnected, ValueAnswerNamesTheMissingReference) {
  start();
  connected();
  // A copy of the instance with references taken away, read through the handler.
  KsComLoggerUI_typ copy = *inst_;
  // Only the copy loses its references; the running instance keeps its own. A reference left in
  // the copy still points to the same link or screen as the instance's.
  if (!GetParam().link) copy.KsLink = nullptr;
  if (!GetParam().screen) copy.UIConnect = nullptr;
  copy.UISetup.LoggerListSize = 7;
  copy.StatusID = ksCOM_ERR_MISSING_UICONNECT;
  copy.Info.Diag.StatusID.Code = 0x105;
  // The handler reads whichever instance the argument names, so the copy needs no connection of
  // its own, but it must outlive the call and have an address that fits in 32 bits.
  const std::string v = ask("FBcyclic", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&copy)));
  // Comparing "found" with "missing" checks both directions: the error must appear when the
  // reference is null and must not appear when it is connected.
  EXPECT_EQ(v.find("(Element ID=KsLink DT=KsComIdentType(Error Text=Invalid Pointer Detail=pFB->KsLink Pointer is 0))") !=
                std::string::npos,
            !GetParam().link);
  EXPECT_EQ(v.find("(Element ID=UIConnect DT=KsComLoggerUIConnectType(Error Text=Invalid Pointer "
                   "Detail=pFB->UIConnect Pointer is 0))") != std::string::npos,
            !GetParam().screen);
  EXPECT_EQ(v.find("struc_2->List") != std::string::npos, GetParam().screen);
  // UISetup and Info are written either way.
  EXPECT_NE(v.find("(Element ID=UISetup DT=KsComLoggerUISetupType(Value ID=LoggerListSize V=7)"), std::string::npos);
  EXPECT_NE(v.find("(Value ID=StatusID V=-1064238843)"), std::string::npos);
  // Codes are written in decimal: 0x105 is 256 + 5 = 261.
  EXPECT_NE(v.find("(Value ID=Code V=261)"), std::string::npos);
}

// All four combinations are run; the one with both references connected shows that neither error
// appears without cause.
INSTANTIATE_TEST_SUITE_P(Table, FaceplateUnconnected,
                         ::testing::Values(Unconnected{true, false}, Unconnected{false, true},
                                           Unconnected{false, false}, Unconnected{true, true}));

TEST_F(Faceplate, NoConnectionWithoutTheService) {
  // The service must be gone before start(), because the connection is made during the logger's
  // setup.
  zr_com_withdraw("kest.Faceplate");
  start();
  // Refused calls are recorded with their status too, so a count of 0 means that no connect was
  // even tried.
  EXPECT_EQ(zr_faceplate_count(), 0u);
  EXPECT_TRUE(inst_->Active) << "failures of the setup are only logged";
}

TEST_F(Faceplate, RefusedDisconnectIsLogged) {
  start();
  zr_fault_arm("faceplate.disconnect", 1);
  inst_->Enable = 0;
  cycle();
  cycle();
  // The word is cleared although the disconnect was refused, so the failure does not keep the
  // block from shutting down.
  EXPECT_EQ(inst_->Internal[1], 0u);
  // Counted after both cycles, so the second one must not log the failure again.
  EXPECT_EQ(countStatus(kest::Code::FACEPLATE_DISCONNECT), 1u);
  std::string source;
  lastText(kest::Code::FACEPLATE_DISCONNECT, &source);
  EXPECT_EQ(source, "kest.Component.Disable");
}

}  // namespace
}  // namespace kscomtest
