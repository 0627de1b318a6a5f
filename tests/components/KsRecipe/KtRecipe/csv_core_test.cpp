// The CSV recipe core end to end: the saved file and its load, signature and
// encryption, the refusals of the core, the save handshake, the automatic save, the
// header preview, and the mends: a save replaces the old pair only when the new one is
// complete (under faults and cut short), a load ending with an error changes nothing,
// files over the size limit, empty pass phrases, names leaving the device and refused
// posts.
#include "core_fixture.hpp"
#include <set>
#include "fault_sweep.hpp"
#include "kest/KsRecipe/RecipeFilePair.hpp"
#include "kest/Library.hpp"
#include "kest/crypto/Crypto.hpp"

namespace recipetest {
namespace {

// Runs the CSV core through whole requests and compares the host files, variables, alarms, log and
// audit lines with what should be left behind. Most tests save the fixture's values, overwrite the
// variable or the files, and load again, so a value that returns must have come from the file.
// hmacHex computes signatures apart from the core, and asOldSignature turns a current signature
// document into the older form. Later tests inject faults or cut a replacement short, then use an
// ordinary load to judge whether the remaining pair is still usable.
const std::string kSaved =
    "Parameter;Field;DataType;Value\r\n"
    "KsRecipe.Header;$Type;STRING;HeaderData\r\n"
    "KsRecipe.Header;Name;STRING;R1\r\n"
    "KsRecipe.Header;Description;STRING;\r\n"
    "KsRecipe.Header;Version;STRING;\r\n"
    "KsRecipe.Header;Created;UDINT;86400\r\n"
    "Recipe.par;$Type;STRING;PvParameter\r\n"
    "Recipe.par;Recipe.par.speed;REAL;1,5\r\n"
    "Recipe.par;Recipe.par.pos[0];DINT;3\r\n"
    "Recipe.par;Recipe.par.pos[1];DINT;-4";

// The signature of `bytes` with the signature key of `phrase`: its phrase after a label
// by default, the phrase's plain SHA-256 as files signed before the label were.
std::string hmacHex(const std::string& phrase, const std::string& bytes, bool labelled = true) {
  uint8_t key[32], mac[32];
  // The count 26 takes in the terminating zero of the 25-character label, so a zero byte separates
  // label and phrase. Without the count the string would end after 25 and give another key.
  const std::string material = labelled ? std::string("kest recipe signature key", 26) + phrase : phrase;
  kest::Crypto::sha256(material.data(), material.size(), key);
  kest::Crypto::HmacSha256 h(key, 32);
  h.update(bytes.data(), bytes.size());
  h.finish(mac);
  return signatureText(mac);
}

// The signature document `xml` as files signed before the derivation was named are:
// no attribute "Derivation", the value `value`.
std::string asOldSignature(std::string xml, const std::string& value) {
  const size_t named = xml.find(" Derivation=\"2\"");
  // The 15 characters are the leading space, the 10 of the attribute name, the equals sign and the
  // quoted digit. A document without the attribute is left as it is.
  if (named != std::string::npos) xml.erase(named, 15);
  const size_t at = xml.find("Value=\"") + 7;
  // Replaces what stands between the quotes: `at` is just past the 7 characters of the opening,
  // and the next quote ends the value, whatever its length.
  return xml.replace(at, xml.find('"', at) - at, value);
}

std::string signatureValue(const std::string& xml) {
  const size_t at = xml.find("Value=\"");
  // The length leaves out the same 7 characters: with the attribute at 0 and the value 00ff the
  // closing quote is at 11, and 11 - 0 - 7 = 4.
  return at == std::string::npos ? "" : xml.substr(at + 7, xml.find('"', at + 7) - at - 7);
}

using CsvCore = CoreFixture;

TEST_F(CsvCore, ASaveWritesTheRecipeFileAndALoadBringsTheValuesBack) {
  auto* fake = new FakeLogin;
  Tavik::Pointer<kest::IService> login(fake);
  // Registered before the save so that the audit lines below carry the operator's name.
  coreRegistry_->registerService(login, nullptr);
  core("Auditing/Type : DINT = 1\n");
  EXPECT_EQ(save("r1"), 0);
  EXPECT_EQ(host("r1.csv"), kSaved);
  EXPECT_EQ(info_.size, kSaved.size());
  EXPECT_FALSE(hostExists("r1.csv.tmp"));
  EXPECT_FALSE(hostExists("r1.csv.bak"));

  // Cleared so that the checks after the load cannot pass on values left over from before the
  // save.
  recipe_.par = Par{0, {0, 0}};
  EXPECT_EQ(load("r1"), 0);
  EXPECT_EQ(recipe_.par.speed, 1.5f);
  EXPECT_EQ(recipe_.par.pos[1], -4);
  EXPECT_EQ(info_.in.name, "R1");
  // The name was given as "r1"; the extension was added by the core, as autoExtension is on by
  // default.
  EXPECT_EQ(info_.last, "r1.csv");
  // One save and one load have run, so the viewer is told about the load and not about the save.
  EXPECT_EQ(viewer_->loaded, 1);
  EXPECT_EQ(audit_.lines, V({"Save r1.csv anna", "StartLoad r1.csv anna", "EndLoad r1.csv anna"}));
  EXPECT_TRUE(alarms().empty());

  // A second save replaces the file; a header-only load reads only the header.
  recipe_.par.speed = 2.5f;
  EXPECT_EQ(save("r1"), 0);
  recipe_.par.speed = 0;
  // The header is emptied as well, so that "R1" must come from the second load. The file now holds
  // 2.5, and a speed still at 0 shows that the parameter rows were left out.
  info_.in.reset();
  EXPECT_EQ(load("r1", ReadScope::HeaderOnly), 0);
  EXPECT_EQ(recipe_.par.speed, 0.0f);
  EXPECT_EQ(info_.in.name, "R1");
  coreRegistry_->unregisterService(login);
  login.reset();
  fake->remove();
}

TEST_F(CsvCore, ASignedFileIsCheckedBeforeEveryLoad) {
  core("Signature/Type : DINT = 1\nSignature/PassPhrase : STRING = s3cret\nAuditing/Type : DINT = 1\n");
  ASSERT_EQ(save("r1"), 0);
  const std::string file = host("r1.csv");
  const std::string sig = host("r1.csv.ksrecipesgn");
  EXPECT_NE(sig.find("<KsRecipeSignature Type=\"HMAC-SHA256\""), std::string::npos) << sig;
  EXPECT_EQ(signatureValue(sig), hmacHex("s3cret", file));

  // `origin` is the specific cause expected in the log. The caller gets the general 0xC0928002 for
  // every failing case, so only the log tells a wrong signature from an absent one.
  struct Case { const char* what; std::string recipe, signature; uint32_t origin; };
  std::string changed = file;
  // Turns the final -4 into -5. The text is still a valid recipe, so nothing but the signature can
  // reveal the change.
  changed[changed.size() - 1] = '5';
  std::string upper = sig, shortValue = sig;
  // Only the digits between the quotes are raised; the attribute name and the rest of the document
  // must stay readable.
  for (size_t i = upper.find("Value=\"") + 7; upper[i] != '"'; ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
  shortValue.erase(shortValue.find("Value=\"") + 7, 1);
  const Case cases[] = {
      {"as saved", file, sig, 0},
      {"upper-case digits", file, upper, 0},
      {"one byte changed", changed, sig, 0xC09008B9u},
      {"63 digits", file, shortValue, 0xC09008B9u},
      {"no signature file", file, "", 0xC09008BAu},
  };
  for (const Case& c : cases) {
    // Both files are put in place again for every case, since the one before may have altered
    // either of them or removed the signature.
    writeHost("r1.csv", c.recipe);
    if (c.signature.empty()) std::remove((dir_ + "/r1.csv.ksrecipesgn").c_str());
    else writeHost("r1.csv.ksrecipesgn", c.signature);
    recipe_.par.speed = 0;
    // Cleared so that the statuses found below come from this load and not from the case before.
    zr_diag_clear();
    audit_.lines.clear();
    const int32_t result = load("r1");
    if (c.origin == 0) {
      EXPECT_EQ(result, 0) << c.what;
      EXPECT_EQ(recipe_.par.speed, 1.5f) << c.what;
      continue;
    }
    EXPECT_EQ(static_cast<uint32_t>(result), 0xC0928002u) << c.what;
    EXPECT_TRUE(loggedStatus(c.origin)) << c.what;
    EXPECT_TRUE(loggedStatus(0xC0928002u)) << c.what;
    EXPECT_EQ(recipe_.par.speed, 0.0f) << c.what;  // nothing written
    // A refused load is still audited from start to end. The operator is empty because no login
    // service is registered here.
    EXPECT_EQ(audit_.lines, V({"StartLoad r1.csv ", "EndLoad r1.csv "})) << c.what;
    EXPECT_EQ(alarms().back(), "LoadFailed") << c.what;
  }
}

TEST_F(CsvCore, AnEncryptedFileIsAMultipleOfSixteenBytesAndLoadsBack) {
  core("Encryption : BOOL = TRUE\nPassPhrase : STRING = s3cret\nSignature/Type : DINT = 1\n"
       "Signature/PassPhrase : STRING = sign\n");
  ASSERT_EQ(save("r1"), 0);
  const std::string file = host("r1.csv");
  EXPECT_EQ(file.size() % 16, 0u);
  // Rounds up to whole cipher blocks: the 360 bytes of kSaved become (360 + 15) / 16 = 23 blocks,
  // or 368 bytes, the last 8 of them zero padding.
  EXPECT_EQ(file.size(), (kSaved.size() + 15) / 16 * 16);
  EXPECT_EQ(file.find("Recipe.par"), std::string::npos);
  EXPECT_EQ(signatureValue(host("r1.csv.ksrecipesgn")), hmacHex("sign", file));  // over the ciphertext
  recipe_.par = Par{0, {0, 0}};
  EXPECT_EQ(load("r1"), 0);
  EXPECT_EQ(recipe_.par.speed, 1.5f);
  EXPECT_EQ(recipe_.par.pos[1], -4);  // the value before the zero padding
}

TEST_F(CsvCore, SigningWithAnEmptyPassPhraseIsRefusedAsEncryptionIs) {
  // No PassPhrase key is given, so the phrase keeps its empty default while signing is switched
  // on.
  core("Signature/Type : DINT = 1\n");
  EXPECT_EQ(static_cast<uint32_t>(save("r1")), 0xC0928001u);
  EXPECT_FALSE(hostExists("r1.csv"));
  EXPECT_FALSE(hostExists("r1.csv.ksrecipesgn"));
  // A file re-signed by anyone with the key of no phrase is refused as well.
  dropCore();
  core("Signature/Type : DINT = 1\nSignature/PassPhrase : STRING = s3cret\n");
  ASSERT_EQ(save("r1"), 0);
  // An old-style signature whose value is correct for a key made from no phrase. It is built while
  // the valid document exists, because asOldSignature only edits an existing one.
  const std::string empty = asOldSignature(host("r1.csv.ksrecipesgn"), hmacHex("", kSaved, false));
  dropCore();
  core("Signature/Type : DINT = 1\nSignature/PassPhrase : STRING = \n");
  writeHost("r1.csv.ksrecipesgn", empty);
  recipe_.par.speed = 0;
  EXPECT_EQ(static_cast<uint32_t>(load("r1")), 0xC0928002u);
  EXPECT_EQ(recipe_.par.speed, 0.0f);
}

TEST_F(CsvCore, ASignatureOfTheOldDerivationLoadsAndTheNextSaveWritesTheNewOne) {
  core("Signature/Type : DINT = 1\nSignature/PassPhrase : STRING = s3cret\n");
  ASSERT_EQ(save("r1"), 0);
  ASSERT_EQ(host("r1.csv"), kSaved);
  // The recipe file stays untouched; its signature document is replaced by one without the
  // derivation attribute, with the value made by the unlabelled key.
  writeHost("r1.csv.ksrecipesgn", asOldSignature(host("r1.csv.ksrecipesgn"), hmacHex("s3cret", kSaved, false)));
  recipe_.par.speed = 0;
  EXPECT_EQ(load("r1"), 0) << "a document naming no derivation is checked with the old key";
  EXPECT_EQ(recipe_.par.speed, 1.5f);
  ASSERT_EQ(save("r1"), 0);
  const std::string sig = host("r1.csv.ksrecipesgn");
  // The old form is accepted for loading but not carried on: saving writes the attribute and a
  // value made with the labelled key.
  EXPECT_NE(sig.find("Derivation=\"2\""), std::string::npos) << sig;
  EXPECT_EQ(signatureValue(sig), hmacHex("s3cret", host("r1.csv")));
  EXPECT_NE(hmacHex("s3cret", kSaved), hmacHex("s3cret", kSaved, false)) << "the signature key is not the encryption key";
  std::string unknown = sig;
  // Here 14 characters are replaced, one fewer than asOldSignature erases, because the leading
  // space stays.
  unknown.replace(unknown.find("Derivation=\"2\""), 14, "Derivation=\"9\"");
  writeHost("r1.csv.ksrecipesgn", unknown);
  EXPECT_EQ(static_cast<uint32_t>(load("r1")), 0xC0928002u) << "a derivation of none known matches nothing";
}

TEST_F(CsvCore, EncryptionWithAnEmptyPassPhraseIsRefused) {
  core("Encryption : BOOL = TRUE\n");
  EXPECT_EQ(static_cast<uint32_t>(save("r1")), 0xC0928001u);
  EXPECT_FALSE(hostExists("r1.csv"));
  EXPECT_FALSE(hostExists("r1.csv.tmp"));
  const std::vector<Logged> events = logged();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().status, 0xC0928001u);
  EXPECT_EQ(alarms(), V({"SaveFailed"}));
  // A plain file is put there so that the load has something readable. It must still end with the
  // error instead of taking the text as unencrypted.
  writeHost("r1.csv", kSaved);
  recipe_.par.speed = 0;
  EXPECT_EQ(static_cast<uint32_t>(load("r1")), 0xC0928002u);
  EXPECT_EQ(recipe_.par.speed, 0.0f);
  HeaderInfo header;
  Result r;
  ASSERT_EQ(core().previewAsync(&r, "r1.csv", header), 0);
  // A preview needs no block cycles. The request was accepted with 0, and pumping the background
  // queue is enough to bring it to its failed end.
  zr_com_pump_all(20);
  EXPECT_EQ(r.state(), Result::Failed);
  EXPECT_EQ(static_cast<uint32_t>(r.status()), 0xC0928002u);
  EXPECT_EQ(header.name, "");
}

TEST_F(CsvCore, RequestsAreRefusedWithTheirStatusBeforeAnyFileCall) {
  core();
  struct Case { const char* name; uint32_t status; bool logged; };
  // The names fall into three groups: empty or with path characters or control characters, the
  // parent folder, and endings that a save uses for its own files. The mixed-case entries show
  // that the endings are compared without regard to case.
  const Case cases[] = {{"", 0xC0928004u, true},       {"../r1", 0xC0928004u, true},  {"a/b", 0xC0928004u, true},
                        {"a\\b", 0xC0928004u, true},   {"C:r1", 0xC0928004u, true},   {"r\x01", 0xC0928004u, true},
                        {"..", 0xC0928004u, true},
                        // the names of a save's own files
                        {"r1.csv.bak", 0xC0928004u, true}, {"r1.csv.tmp", 0xC0928004u, true},
                        {"r1.csv.ksrecipesgn", 0xC0928004u, true}, {"R1.CSV.KsRecipeSgn", 0xC0928004u, true},
                        {"r1.csv.ksrecipesgn.tmp", 0xC0928004u, true}, {"x.BAK", 0xC0928004u, true}};
  for (const Case& c : cases) {
    zr_diag_clear();
    // The counters of the three fault points serve as a count of file calls. If the sum is the
    // same after the requests, the names were refused before the file system was touched.
    const uint32_t fileCalls = zr_fault_checks("file.create") + zr_fault_checks("file.open") + zr_fault_checks("file.info");
    Result w, r, p;
    HeaderInfo header;
    EXPECT_EQ(static_cast<uint32_t>(core().writeAsync(&w, c.name)), c.status) << c.name;
    EXPECT_EQ(static_cast<uint32_t>(core().readAsync(&r, c.name, ReadScope::WholeRecipe)), c.status) << c.name;
    EXPECT_EQ(static_cast<uint32_t>(core().previewAsync(&p, c.name, header)), c.status) << c.name;
    zr_com_pump_all(20);
    EXPECT_EQ(zr_fault_checks("file.create") + zr_fault_checks("file.open") + zr_fault_checks("file.info"), fileCalls);
    // Three entries, one for each of the write, read and preview requests: a refusal is logged
    // exactly once.
    EXPECT_EQ(loggedStatuses(), std::vector<uint32_t>(3, c.status)) << c.name;
    // A refused request must not touch the caller's Result, which can then be used again without
    // being reset.
    EXPECT_EQ(w.state(), Result::Idle);
  }
  HeaderInfo header;
  EXPECT_EQ(static_cast<uint32_t>(core().writeAsync(nullptr, "r1")), 0xC09003EFu);
  EXPECT_EQ(static_cast<uint32_t>(core().readAsync(nullptr, "r1", ReadScope::WholeRecipe)), 0xC09003EFu);
  EXPECT_EQ(static_cast<uint32_t>(core().previewAsync(nullptr, "r1", header)), 0xC09003EFu);
  Result busy, second, finished;
  // The file does not exist, but that comes out only when the request is driven. Until then the
  // load occupies the core, which is what the next request runs into.
  ASSERT_EQ(core().readAsync(&busy, "r1", ReadScope::WholeRecipe), 0);
  EXPECT_EQ(static_cast<uint32_t>(core().writeAsync(&second, "r1")), 0xC0928005u);  // a load runs
  EXPECT_EQ(second.state(), Result::Idle);
  drive(busy);
  // Brings a Result to Completed by hand. The core takes an idle one only, so a caller has to have
  // collected the previous outcome before reusing the object.
  finished.started();
  finished.completed();  // not set back to idle by its reader
  EXPECT_EQ(static_cast<uint32_t>(core().writeAsync(&finished, "r1")), 0xC0928005u);
  dropCore();
  // An empty device name is accepted when the core is made and reported when a request is started.
  // `second` was refused before and is therefore still idle.
  core("", "");
  EXPECT_EQ(static_cast<uint32_t>(core().writeAsync(&second, "r1")), 0xC0928003u);
}

TEST_F(CsvCore, NoRecipeNameTakesTheFilesOfAnotherRecipesSave) {
  core("Signature/Type : DINT = 1\nSignature/PassPhrase : STRING = s3cret\n");
  ASSERT_EQ(save("r1"), 0);
  const std::string recipe = host("r1.csv"), signature = host("r1.csv.ksrecipesgn");
  // A value different from the saved one, so a request that wrongly got through would change the
  // files compared below.
  recipe_.par.speed = 9.5f;
  for (const char* other : {"r1.csv.bak", "r1.csv.tmp", "r1.csv.ksrecipesgn", "r1.csv.ksrecipesgn.bak"})
    EXPECT_EQ(static_cast<uint32_t>(save(other)), 0xC0928004u) << other;
  EXPECT_EQ(host("r1.csv"), recipe);
  EXPECT_EQ(host("r1.csv.ksrecipesgn"), signature) << "the signature is r1's own";
  recipe_.par.speed = 0;
  EXPECT_EQ(load("r1"), 0);
  EXPECT_EQ(recipe_.par.speed, 1.5f) << "r1 loads its own values";
}

int32_t libraryReferences() {
  kest::ILibraryService* library = kest::KsLibrary::getHandle();
  // release() returns the count that remains, so taking a reference and giving it back reads the
  // current count without changing it.
  library->acquire();
  return library->release();
}

TEST_F(CsvCore, RefusedPostsFailTheCallerAndLeaveNothingRunning) {
  ASSERT_EQ(kest::KsLibrary::init(1, "KsRecipeTest"), 0);
  // Taken before any request. Each request below is preceded by one extra reference, which the
  // core has to give back when the request ends, also when it ends by a refused post.
  const int32_t before = libraryReferences();
  core();
  zr_fault_arm("com.post", 1);
  Result w;
  kest::KsLibrary::incrementReferenceCount();  // the block's own for its command
  // The start itself succeeds. The refused post shows up when the cycles run, as the final status
  // of the request.
  ASSERT_EQ(core().writeAsync(&w, "r1"), 0);
  EXPECT_EQ(drive(w), ZR_COM_ERR_REFUSED);  // the post's own status
  EXPECT_EQ(w.state(), Result::Failed);
  EXPECT_FALSE(core().busy());
  EXPECT_FALSE(hostExists("r1.csv"));
  zr_fault_arm("com.enqueue", 1);
  Result p;
  HeaderInfo header;
  kest::KsLibrary::incrementReferenceCount();
  ASSERT_EQ(core().previewAsync(&p, "r1.csv", header), 0);  // the preview is deleted at once
  // Checked without pumping the queue: the job never got into it, so the failure has to reach the
  // caller from within previewAsync().
  EXPECT_EQ(p.state(), Result::Failed);
  EXPECT_EQ(libraryReferences(), before);  // the refused job's reference came back
  kest::KsLibrary::incrementReferenceCount();
  EXPECT_EQ(save("r1"), 0);  // the core goes on
  EXPECT_EQ(libraryReferences(), before);
  dropCore();
  kest::KsLibrary::exit(1);
}

TEST_F(CsvCore, ASaveTakesTheBlocksSettingsWhenItStarts) {
  core();
  info_.category = "none";  // excludes the registered variable
  Result r;
  // The request takes category, header switch and header at this call, before the first cycle.
  // Were they read later, the changes below would apply: the variable would be written and the
  // header rows would be gone.
  ASSERT_EQ(core().writeAsync(&r, "r1"), 0);
  info_.category = "";  // the block changes its inputs while the save runs
  info_.writeHeader = false;
  info_.out.setRecipeName("changed");
  EXPECT_EQ(static_cast<uint32_t>(drive(r)), 0x80928015u);  // nothing written: the category of the start
  EXPECT_NE(host("r1.csv").find("KsRecipe.Header;Name;STRING;R1"), std::string::npos);
}

// ---- the save handshake ----

TEST_F(CsvCore, SaveHandshakeWaitsForEveryConfirmingBlockAndGivesUpAfterAMinute) {
  block_.confirms = true;
  core();
  Result r;
  ASSERT_EQ(core().writeAsync(&r, "r1"), 0);
  // Five cycles with the queue pumped are given so that a save which did not wait would have
  // written its file by now.
  for (int i = 0; i < 5; ++i) {
    core().cyclic("");
    zr_com_pump_all(20);
  }
  EXPECT_EQ(info_.pending, 1);
  EXPECT_FALSE(hostExists("r1.csv"));
  service_->confirmSave();
  // confirmSave() clears the pending state directly; no cycle has run in between.
  EXPECT_EQ(info_.pending, 0);
  EXPECT_EQ(drive(r), 0);
  EXPECT_TRUE(hostExists("r1.csv"));

  // A block that never confirms: the save gives up after 60 s of the clock.
  Result waiting;
  ASSERT_EQ(core().writeAsync(&waiting, "r2"), 0);
  core().cyclic("");
  // Tests the edge of the limit: after 59999 ms the save is still running, and the 1 ms added
  // further down makes 60000 and ends it.
  zr_clock_advance_us(59999ull * 1000);
  core().cyclic("");
  EXPECT_EQ(waiting.state(), Result::Running);
  zr_diag_clear();
  zr_clock_advance_us(1000);
  core().cyclic("");
  EXPECT_EQ(waiting.state(), Result::Failed);
  EXPECT_EQ(static_cast<uint32_t>(waiting.status()), 0xC0928013u);
  // The timeout is logged once, and no further status comes with it.
  EXPECT_EQ(loggedStatuses(), std::vector<uint32_t>({0xC0928013u}));
  EXPECT_FALSE(hostExists("r2.csv"));
  // The block is free again: the next save waits for its confirmation, not for ever.
  Result next;
  // The timed-out save must have released the parameter provider, or this request would fail at
  // once as one whose provider is bound elsewhere.
  ASSERT_EQ(core().writeAsync(&next, "r3"), 0);
  core().cyclic("");
  EXPECT_EQ(info_.pending, 1);
  service_->confirmSave();
  EXPECT_EQ(drive(next), 0);
}

TEST_F(CsvCore, SaveHandshakeCases) {
  // A second registering block that needs no confirmation, and a second core.
  Tavik::Pointer<kest::IRegistry> other = makeRegistry("Line1.Other", parent_.get());
  // Its `confirms` stays false, so together with block_ the save meets one block that wants to
  // confirm and one that does not.
  TestBlock quiet;
  ASSERT_NE(factory_->createService(*other, quiet, nullptr), nullptr);
  TestInfo secondInfo;
  CsvRecipeCore* second = &secondCore(secondInfo);

  block_.confirms = true;
  core();
  Result first;
  ASSERT_EQ(core().writeAsync(&first, "r1"), 0);
  zr_diag_clear();
  core().cyclic("");
  EXPECT_EQ(info_.pending, 1);
  EXPECT_TRUE(loggedStatus(0x80900899u));  // one confirms, one needs not

  Result blocked;  // the confirming block is bound to the first save
  ASSERT_EQ(second->writeAsync(&blocked, "r2"), 0);
  // This save does not queue up behind the first. It fails in its first cycle with the same status
  // that a confirmation timeout gives.
  second->cyclic("");
  EXPECT_EQ(blocked.state(), Result::Failed);
  EXPECT_EQ(static_cast<uint32_t>(blocked.status()), 0xC0928013u);
  EXPECT_FALSE(hostExists("r2.csv"));

  service_->confirmSave();
  service_->confirmSave();  // an extra confirmation changes nothing
  EXPECT_EQ(info_.pending, 0);
  // The mixed answers at the announcement are remembered, so the save finishes with a warning and
  // not with 0.
  EXPECT_EQ(static_cast<uint32_t>(drive(first)), 0x80928006u);  // the kept warning
  EXPECT_EQ(block_.saves, 1);  // the bound block is not asked again

  // Dropped here and not in TearDown, because the second core refers to secondInfo, which is a
  // local of this test.
  dropCore();
}

// A registering block in another task may confirm as soon as it has answered the
// announcement: the provider is bound to the save before the block is asked, so that
// confirmation finds its save; a block that needs no confirmation leaves it unbound.
TEST_F(CsvCore, TheProviderIsBoundToTheSaveBeforeTheBlockIsAsked) {
  struct Asked : kest::IParameterChangeListener {
    StdParameterProviderService* provider = nullptr;
    bool confirms = true;
    bool boundWhenAsked = false;
    void notifyUpdate() override {}
    bool notifySave() override {
      // Takes the state at the very moment of the question. Looking after the cycle would not tell
      // binding before the call from binding after it.
      boundWhenAsked = provider != nullptr && provider->pending();
      return confirms;
    }
  };
  Tavik::Pointer<kest::IRegistry> other = makeRegistry("Line1.Asked", parent_.get());
  Asked asked;
  ASSERT_NE(factory_->createService(*other, asked, nullptr), nullptr);
  Tavik::Pointer<KV::IAbstractService> found;
  other->find(found, "kest.Recipe.ParameterProvider", KV::kServiceKind);
  ASSERT_TRUE(found && found->hasInterface(IParameterProvider::id_));
  // The provider can be set only now, since creating the service is what registers it. The path
  // leads from the abstract service through the checked interface to the concrete class, where
  // pending() is.
  asked.provider = static_cast<StdParameterProviderService*>(static_cast<IParameterProvider*>(found.get()));
  for (bool confirms : {true, false}) {
    SCOPED_TRACE(confirms);
    asked.confirms = confirms;
    asked.boundWhenAsked = false;
    Result r;
    ASSERT_EQ(core().writeAsync(&r, "r1"), 0);
    core().cyclic("");
    EXPECT_TRUE(asked.boundWhenAsked);
    // The binding made before the question stays when the block wants to confirm and is taken back
    // when it does not.
    EXPECT_EQ(asked.provider->pending(), confirms);
    if (confirms) asked.provider->confirmSave();
    EXPECT_FALSE(asked.provider->pending());
    // Only an end is asked for, not status 0: when this block confirms and block_ needs no
    // confirmation, the save ends with the warning for mixed answers.
    EXPECT_NE(drive(r), 0x7FFFFFFF) << "the save ends";
  }
  dropCore();
}

// ---- automatic save ----

TEST_F(CsvCore, AutomaticSaveRunsAtItsIntervalAndWaitsWhileTheCoreIsBusy) {
  struct Case { const char* config; bool clockFails; std::vector<int> savesAt; };  // seconds of the first cycles
  const Case cases[] = {
      {"AutoSave/Type : DINT = 1\nAutoSave/Interval : UDINT = 3600\n", false, {0, 3600, 7200}},
      {"AutoSave/Type : DINT = 1\nAutoSave/Interval : UDINT = 3600\nAutoSave/StartImmediately : BOOL = FALSE\n",
       false, {3600, 7200}},
      {"AutoSave/Type : DINT = 1\nAutoSave/Interval : UDINT = 3600\nAutoSave/StartImmediately : BOOL = FALSE\n", true,
       {}},
      {"AutoSave/Type : DINT = 0\nAutoSave/Interval : UDINT = 60\n", false, {}},
  };
  for (const Case& c : cases) {
    dropCore();
    core(c.config);
    // Armed with -1 the fault stays on until it is cleared after the loop, so the core gets no
    // time in any cycle and must not save at all.
    if (c.clockFails) zr_fault_arm("dt.gettime", -1);
    std::vector<int> savedAt;
    for (int second = 0; second <= 7200; second += 600) {
      // Three rounds at each time, each starting with the file deleted. A save repeated within one
      // interval would put the same second into savedAt twice, and the comparison would fail.
      for (int i = 0; i < 3; ++i) {
        std::remove((dir_ + "/auto.csv").c_str());
        core().cyclic("auto");
        zr_com_pump_all(20);
        // The first cycle starts the save, the pump does the background part, and this cycle lets
        // the core finish before the file is looked for.
        core().cyclic("auto");
        if (hostExists("auto.csv")) savedAt.push_back(second);
      }
      zr_clock_advance_us(600ull * 1000000);
    }
    zr_fault_clear("dt.gettime");
    EXPECT_EQ(savedAt, c.savesAt) << c.config;
  }
  // A due save while a load runs is skipped until the next interval.
  dropCore();
  core("AutoSave/Type : DINT = 1\nAutoSave/Interval : UDINT = 3600\n");
  Result r;
  ASSERT_EQ(core().readAsync(&r, "none", ReadScope::WholeRecipe), 0);
  // With StartImmediately at its default the first cycle is due for a save, but the load has the
  // core. The cycles in drive() carry the same file name and show that the skipped save is not
  // made up for afterwards.
  core().cyclic("auto");
  EXPECT_FALSE(hostExists("auto.csv"));
  drive(r, 20, "auto");
  EXPECT_FALSE(hostExists("auto.csv"));
}

// ---- preview ----

TEST_F(CsvCore, PreviewReadsTheHeaderAndCountsEveryTry) {
  core();
  ASSERT_EQ(save("r1"), 0);
  HeaderInfo header;
  // A leftover name, so that "R1" below must have been written by the preview.
  header.setRecipeName("stale");
  Result r;
  ASSERT_EQ(core().previewAsync(&r, "r1.csv", header), 0);
  zr_com_pump_all(20);
  EXPECT_EQ(r.state(), Result::Completed);
  EXPECT_EQ(header.name, "R1");
  EXPECT_EQ(header.created, 86400u);
  const UDINT counted = header.previewCount;
  EXPECT_GE(counted, 1u);
  Result missing;
  ASSERT_EQ(core().previewAsync(&missing, "none.csv", header), 0);
  zr_com_pump_all(20);
  // An absent file completes the preview instead of failing it. The header is emptied so the old
  // name does not linger, and the count still rises, which lets a display notice the new result.
  EXPECT_EQ(missing.state(), Result::Completed);
  EXPECT_EQ(header.name, "");
  EXPECT_EQ(header.previewCount, counted + 1);
}

// ---- replacing the pair ----

TEST_F(CsvCore, AFaultInAnySaveStepKeepsTheOldPairAndAuditsNoSave) {
  core("Signature/Type : DINT = 1\nSignature/PassPhrase : STRING = s3cret\nAuditing/Type : DINT = 1\n");
  ASSERT_EQ(save("r1"), 0);
  const std::string oldFile = host("r1.csv"), oldSig = host("r1.csv.ksrecipesgn");
  std::string newFile;
  recipe_.par.speed = 2.5f;
  // The three functions set up the old pair, run the save, and judge the outcome for the fault
  // injected. The new speed of 2.5 makes the new file differ from the old one, so the content
  // tells which of them is in place.
  zrtest::sweepFaults(
      [&] {
        writeHost("r1.csv", oldFile);
        writeHost("r1.csv.ksrecipesgn", oldSig);
        audit_.lines.clear();
        recipe_.par.speed = 2.5f;
      },
      [&] { return save("r1"); },
      [&](const zrtest::FaultRun& run) {
        // Without its configuration a save runs with the defaults (unsigned): not a
        // failure of the replacement.
        if (run.point.rfind("config.", 0) == 0 && !run.retry) {
          writeHost("r1.csv", oldFile);
          writeHost("r1.csv.ksrecipesgn", oldSig);
          audit_.lines.clear();
          return;
        }
        const std::string file = host("r1.csv");
        if (run.status == 0) {
          EXPECT_NE(file, oldFile) << zrtest::describe(run);
          // (an event service refusing the event loses only the event)
          EXPECT_EQ(audit_.lines, run.point == "event.send" && !run.retry ? V{} : V({"Save r1.csv "})) << zrtest::describe(run);
        } else {
          // A failed save must keep recipe and signature together: an old recipe beside a new
          // signature would be refused at the next load.
          EXPECT_EQ(file, oldFile) << zrtest::describe(run);
          EXPECT_EQ(host("r1.csv.ksrecipesgn"), oldSig) << zrtest::describe(run);
          EXPECT_TRUE(audit_.lines.empty()) << zrtest::describe(run);
        }
        EXPECT_FALSE(hostExists("r1.csv.tmp")) << zrtest::describe(run);
        EXPECT_FALSE(hostExists("r1.csv.bak")) << zrtest::describe(run);
        // The load shows that the pair is usable and not just present, because a mismatch would be
        // refused. Its audit lines are cleared afterwards so the retry's check sees the save
        // alone.
        recipe_.par.speed = 0;
        EXPECT_EQ(load("r1"), 0) << zrtest::describe(run);
        EXPECT_EQ(recipe_.par.speed, run.status == 0 ? 2.5f : 1.5f) << zrtest::describe(run);
        audit_.lines.clear();
        writeHost("r1.csv", oldFile);  // the retry replaces the old pair too
        writeHost("r1.csv.ksrecipesgn", oldSig);
        recipe_.par.speed = 2.5f;
      });
}

TEST_F(CsvCore, ASaveCutShortAfterAnyFileCallLeavesTheOldOrTheNewRecipe) {
  core("Signature/Type : DINT = 1\nSignature/PassPhrase : STRING = s3cret\n");
  recipe_.par.speed = 2.5f;
  // Made by a real save under another name, so the temporaries placed below carry a signature that
  // fits their content.
  ASSERT_EQ(save("new"), 0);  // the new pair, to be put in place as temporaries
  const std::string newFile = host("new.csv"), newSig = host("new.csv.ksrecipesgn");
  recipe_.par.speed = 1.5f;
  ASSERT_EQ(save("r1"), 0);
  const std::string oldFile = host("r1.csv"), oldSig = host("r1.csv.ksrecipesgn");
  std::set<float> seen;
  // Every round puts the same starting state on disk and lets commit() stop one step later, from
  // no step at all up to six. Backups of the round before are deleted first, as they would be
  // taken for traces of this one.
  for (unsigned steps = 0; steps <= 6; ++steps) {
    for (const char* n : {"r1.csv.bak", "r1.csv.ksrecipesgn.bak"}) std::remove((dir_ + "/" + n).c_str());
    writeHost("r1.csv", oldFile);
    writeHost("r1.csv.ksrecipesgn", oldSig);
    writeHost("r1.csv.tmp", newFile);
    writeHost("r1.csv.ksrecipesgn.tmp", newSig);
    RecipeFilePair pair("RCP", "r1.csv");
    EXPECT_EQ(pair.commit(true, steps), 0);  // the power goes after `steps` renames and deletions
    recipe_.par.speed = 0;
    // The load has to sort out the interrupted replacement before it reads, which is why no backup
    // may be left below. As the recipe is signed, status 0 also proves that recipe and signature
    // belong together.
    EXPECT_EQ(load("r1"), 0) << steps;
    EXPECT_TRUE(recipe_.par.speed == 1.5f || recipe_.par.speed == 2.5f) << steps << " " << recipe_.par.speed;
    seen.insert(recipe_.par.speed);
    EXPECT_FALSE(hostExists("r1.csv.bak")) << steps;
    EXPECT_FALSE(hostExists("r1.csv.ksrecipesgn.bak")) << steps;
  }
  // Both values must have turned up, so the rounds include cuts before and after the point where
  // the new recipe takes over.
  EXPECT_EQ(seen, (std::set<float>{1.5f, 2.5f}));
}

// ---- loads that end with an error ----

// A parameter of another block that reports a status of its own while it is read.
struct ReportingParameter : IParameter {
  int32_t status;
  explicit ReportingParameter(int32_t s) : status(s) {}
  const char* name() override { return "Other"; }
  bool write(StorageContext&, StatusListener&, IParameterWriter* w) override {
    w->beginParameter("Other", "PvParameter");
    w->addNamedInt32("Other", "DINT", 1);
    w->endParameter();
    return true;
  }
  bool read(StorageContext&, StatusListener& listener, IParameterReader*) override {
    // The status goes to the listener while the function still returns true, so the load can learn
    // of the trouble from the listener's kept status alone.
    listener.event(status).send();
    return true;
  }
};

TEST_F(CsvCore, ALoadEndingWithAnErrorChangesNoVariable) {
  Tavik::Pointer<kest::IRegistry> other = makeRegistry("Line1.Other", parent_.get());
  TestBlock quiet;
  ASSERT_NE(factory_->createService(*other, quiet, nullptr), nullptr);
  Tavik::Pointer<KV::IAbstractService> found;
  other->find(found, "kest.Recipe.ParameterProvider", KV::kServiceKind);
  auto* provider = static_cast<StdParameterProviderService*>(static_cast<IParameterProvider*>(found.get()));
  auto* reporting = new ReportingParameter(0);
  provider->addParameter(reporting);
  core();
  ASSERT_EQ(save("r1"), 0);
  // An error anywhere has to hold back the values of all parameters, so speed stays 0 although its
  // own rows are fine. A warning lets the values through with the partial alarm, and status 0
  // gives a plain success.
  struct Case { int32_t reported; uint32_t result; float speed; const char* alarm; };
  const Case cases[] = {{static_cast<int32_t>(0xC09008BBu), 0xC0928009u, 0.0f, "LoadFailed"},
                        {static_cast<int32_t>(0x809008A4u), 0x80928007u, 1.5f, "LoadFailedPartial"},
                        {0, 0, 1.5f, nullptr}};
  for (const Case& c : cases) {
    reporting->status = c.reported;
    recipe_.par.speed = 0;
    EXPECT_EQ(static_cast<uint32_t>(load("r1")), c.result);
    EXPECT_EQ(recipe_.par.speed, c.speed);
    // The last case has no alarm to compare. The list still holds those of the earlier cases, so
    // an empty list cannot be asked for either.
    if (c.alarm) {
      EXPECT_EQ(alarms().back(), c.alarm);
    }
  }
}

TEST_F(CsvCore, AFileOverTheSizeLimitIsNotRead) {
  core();
  // One byte more than the limit; its counterpart below has exactly the limit and must load.
  writeHost("big.csv", std::string(kMaxRecipeFileSize + 1, 'x'));
  zr_diag_clear();
  EXPECT_EQ(static_cast<uint32_t>(load("big.csv")), 0xC0928002u);
  ASSERT_FALSE(logged().empty());
  EXPECT_EQ(logged().back().status, 0xC0928002u);
  std::string edge = kSaved + "\r\n";  // exactly at the limit: rows of another parameter
  while (edge.size() + 9 < kMaxRecipeFileSize) edge += "Z;a;b;c\r\n";
  edge += "Z";
  // The loop adds rows of 9 bytes and stops with 1 to 9 bytes free, and the Z takes one of them.
  // So this only pads with spaces to the exact limit and cuts nothing off.
  edge.resize(kMaxRecipeFileSize, ' ');
  writeHost("edge.csv", edge);
  recipe_.par.speed = 0;
  EXPECT_EQ(static_cast<uint32_t>(load("edge.csv")), 0u);
  EXPECT_EQ(recipe_.par.speed, 1.5f);
}

TEST_F(CsvCore, TheFaultsOfALoadAreLoggedUpToTenAndThenCounted) {
  core();
  std::string text = kSaved;
  for (int i = 0; i < 500; ++i) text += "\r\nRecipe.par;Recipe.par.pos[0];DINT;x";  // bad values
  for (int i = 0; i < 500; ++i) text += "\r\nRecipe.par;bad row";                    // bad rows
  writeHost("bad.csv", text);
  zr_diag_clear();
  EXPECT_EQ(static_cast<uint32_t>(load("bad.csv")), 0x80928007u) << "the withheld faults still count";
  const std::vector<uint32_t> logged = loggedStatuses();
  // Of the 1000 bad rows the first 10 are logged one by one and the other 990 are covered by a
  // single closing entry, which makes 11.
  ASSERT_EQ(logged.size(), 11u) << "ten faults and one summary, whatever the number of bad rows";
  EXPECT_EQ(logged.back(), 0x80928007u);
  EXPECT_EQ(logged.front(), 0x8090089Bu) << "the first fault names its kind";
  EXPECT_EQ(recipe_.par.speed, 1.5f) << "the good rows were loaded";
  writeHost("few.csv", kSaved + "\r\nRecipe.par;bad row\r\nRecipe.par;bad row");
  zr_diag_clear();
  // Two faults stay below the limit of ten, so both are logged. The result is the same partial
  // status as with a thousand, since the count of faults does not change it.
  EXPECT_EQ(static_cast<uint32_t>(load("few.csv")), 0x80928007u);
  EXPECT_EQ(loggedStatuses(), std::vector<uint32_t>(2, 0x809008A9u)) << "no summary when nothing was withheld";
}

TEST_F(CsvCore, LoadOutcomesOfTheFormat) {
  core();
  struct Case { const char* text; uint32_t result; };
  // In the first two cases nothing is loaded: bare line feeds do not separate rows, and the second
  // text has no row for a registered parameter. In the third the parameter is found but its value
  // is unreadable, which gives the partial status.
  const Case cases[] = {
      {"Parameter;Field;DataType;Value\nRecipe.par;$Type;STRING;PvParameter\nRecipe.par;Recipe.par.speed;REAL;1,5", 0x80928018u},
      {"Parameter;Field;DataType;Value\r\nOther;$Type;STRING;PvParameter", 0x80928018u},
      {"Parameter;Field;DataType;Value\r\nRecipe.par;$Type;STRING;PvParameter\r\nRecipe.par;Recipe.par.speed;REAL;x", 0x80928007u},
  };
  for (const Case& c : cases) {
    writeHost("f.csv", c.text);
    EXPECT_EQ(static_cast<uint32_t>(load("f.csv")), c.result) << c.text;
  }
  EXPECT_EQ(static_cast<uint32_t>(load("missing.csv")), 0xC0928002u);
}

}  // namespace
}  // namespace recipetest
