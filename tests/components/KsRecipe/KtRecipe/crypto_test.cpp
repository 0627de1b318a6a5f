// Keys, signature texts and the signature file of recipe files: the key is the SHA-256
// of the phrase, the filters use the fixed vector, a stored signature matches only as
// exactly 64 hexadecimal digits, and the signature document goes to its file and back.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "kest/KsRecipe/RecipeCrypto.hpp"
#include "kest/storage/MemoryStream.hpp"
#include "kest/platform/ComEntry.hpp"
#include "recipe_fixture.hpp"
#include "zr/sim/file.h"
#include "zr/sim/xml.h"

namespace recipetest {
namespace {

// Checks the cryptographic pieces below the recipe core one by one: key derivation and both stream
// filters, the comparison of a stored signature, and the signature document on a host folder. Sink
// collects what the encryption filter emits, so the same bytes can be decrypted once by the bare
// cipher and once by the decryption filter. The file tests share one XML document object, which
// the writers use for writing and for reading.
struct Sink : kest::Storage::IOutStream {
  std::string bytes;
  void write(const void* d, unsigned long n) override { bytes.append(static_cast<const char*>(d), n); }
  void flush() override {}
};

TEST(RecipeCrypto, KeyIsTheSha256OfThePhraseAndTheFiltersUseTheFixedVector) {
  RecipeKey key;
  key.setPassPhrase("abc");
  // This is the well-known SHA-256 test value for "abc", so the key is the bare hash of the
  // phrase, with no salt and no terminating zero.
  EXPECT_EQ(signatureText(key.bytes), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  const std::string plain = "Parameter;Field;DataType;Value\r\n1234567890ab";  // 44 bytes
  Sink sink;
  RecipeEncryption enc;
  enc.setPassPhrase("s3cret");
  kest::Storage::IOutStream* out = enc.addEncryption(sink);
  out->write(plain.data(), plain.size());
  // The flush completes the last block: 44 bytes are two full blocks of 16 and a rest of 12, which
  // 4 zero bytes fill up to 48.
  out->flush();
  ASSERT_EQ(sink.bytes.size(), 48u);

  // The same bytes decrypted by hand with the fixed vector and SHA-256("s3cret").
  RecipeKey k;
  k.setPassPhrase("s3cret");
  // The vector is spelled out here and not asked of the filter, so a change of it there, which
  // would make existing files unreadable, fails this test.
  uint8_t iv[16] = {0xc4, 0xe1, 0xf0, 0x7a, 0x9b, 0x3d, 0x52, 0x86, 0xe0, 0xa7, 0xf4, 0x1c, 0x9d, 0x2b, 0x63, 0x58};
  std::string back = sink.bytes;
  kest::Crypto::Aes256Cbc(k.bytes, kest::Crypto::Aes256Cbc::Decrypt).crypt(iv, back.data(), &back[0], back.size());
  EXPECT_EQ(back, plain + std::string(4, '\0'));

  RecipeDecryption dec;
  dec.setPassPhrase("s3cret");
  kest::Storage::InStreamMemory src(sink.bytes.data(), sink.bytes.size());
  kest::Storage::IInStream* in = dec.addDecryption(src);
  const void* d;
  unsigned long n;
  // read() returns false when it delivers data and true at the end. The 4 padding zeros are still
  // in the data, so whoever parses the text has to cope with them.
  ASSERT_FALSE(in->read(&d, &n));
  EXPECT_EQ(std::string(static_cast<const char*>(d), n), back);
  EXPECT_TRUE(in->read(&d, &n));
}

TEST(RecipeCrypto, StoredSignatureMatchesOnlyAsExactlySixtyFourHexDigits) {
  uint8_t mac[32];
  // The bytes 0xA0 to 0xBF give digits and letters, so the upper-case variant below really differs
  // from the lower-case text.
  for (int i = 0; i < 32; ++i) mac[i] = static_cast<uint8_t>(0xA0 + i);
  const std::string good = signatureText(mac);
  ASSERT_EQ(good, "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf");
  std::string upper = good;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string otherByte = good;
  // Changes just the last digit, which a comparison that stopped early would miss.
  otherByte[63] = 'e';
  std::string notHex = good;
  notHex[10] = 'g';
  // The leading space replaces a digit, so the length is still 64 and the characters themselves
  // have to be checked.
  std::string spaced = " " + good.substr(1);
  struct Case { std::string stored; bool matches; };
  const Case cases[] = {{good, true},          {upper, true},          {good.substr(0, 63), false},
                        {good + "0", false},   {good + " ", false},    {"", false},
                        {otherByte, false},    {notHex, false},        {spaced, false},
                        {good.substr(0, 32), false}};
  for (const Case& c : cases) EXPECT_EQ(signatureMatches(c.stored, mac), c.matches) << c.stored;
  EXPECT_EQ(signaturePath("r1.csv").str(), "r1.csv.ksrecipesgn");
}

class SignatureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    resetPlatform();
    char templ[] = "/tmp/r2sig-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    ASSERT_EQ(zr_file_device_set("RCP", dir_.c_str()), 0u);
    Tavik::Pointer<KV::IAbstractService> found;
    GetServiceRegistry()->find(found, "kest.Com.XML", 0x300001u);
    ASSERT_TRUE(found);
    ASSERT_EQ(static_cast<kest::IDataService*>(found.get())->create(doc_, "Signature"), 0);
  }
  void TearDown() override {
    // The fixture's document must be released before the count, which then shows that no writer
    // has kept one alive.
    doc_ = nullptr;
    EXPECT_EQ(zr_xml_live_documents(), 0u);
    std::system(("rm -rf " + dir_).c_str());
  }
  std::string host(const char* name) {
    std::ifstream in(dir_ + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
  Tavik::Pointer<kest::IData> doc_;
};

TEST_F(SignatureFile, WritesTheElementAndReadsItsValueBack) {
  StdSignatureWriter sig(*doc_, "r1.csv.ksrecipesgn", "RCP");
  ASSERT_EQ(sig.write("00ff"), 0);
  const std::string text = host("r1.csv.ksrecipesgn");
  EXPECT_NE(text.find("<KsRecipeSignature Type=\"HMAC-SHA256\" Value=\"00ff\""), std::string::npos) << text;
  // Filled beforehand to prove that read() replaces the old content instead of adding to it.
  llvm::SmallString<80> value("stale");
  ASSERT_EQ(sig.read(value), 0);
  EXPECT_EQ(value.str(), "00ff");

  std::ofstream(dir_ + "/other.ksrecipesgn") << "<Signature><Other Value=\"1\"/></Signature>";
  StdSignatureWriter other(*doc_, "other.ksrecipesgn", "RCP");
  // A well-formed document without the element is a success with an empty value, whereas an absent
  // or malformed file, as tested below, makes read() fail.
  ASSERT_EQ(other.read(value), 0);
  EXPECT_EQ(value.str(), "");  // no element: an empty value, which matches nothing

  StdSignatureWriter missing(*doc_, "none.ksrecipesgn", "RCP");
  EXPECT_TRUE(missing.read(value).failed());
  std::ofstream(dir_ + "/bad.ksrecipesgn") << "<Signature";
  EXPECT_TRUE(StdSignatureWriter(*doc_, "bad.ksrecipesgn", "RCP").read(value).failed());
}

}  // namespace
}  // namespace recipetest
