// Recipe files for the interoperability check (interop.py): with RECIPE_INTEROP_DIR set,
// saves the same recipe plain ("plain.csv") and encrypted and signed ("enc.csv" with
// "enc.csv.ksrecipesgn"), holding the texts "a;b", a"b and one with CR LF; without it
// the test does nothing.
#include <cstdlib>
#include "core_fixture.hpp"

namespace recipetest {
namespace {

struct Texts {
  char a[20], b[20], c[20];
};

using Interop = CoreFixture;

TEST_F(Interop, SavesThePlainAndTheEncryptedSignedRecipe) {
  const char* out = std::getenv("RECIPE_INTEROP_DIR");
  if (out == nullptr) return;
  static Texts texts = {"a;b", "a\"b", "x\r\ny"};
  zr_pv_type* t = zr_pv_struct("TextsT", sizeof(Texts));
  ZR_PV_MEMBER(t, Texts, a, zr_pv_string(19));
  ZR_PV_MEMBER(t, Texts, b, zr_pv_string(19));
  ZR_PV_MEMBER(t, Texts, c, zr_pv_string(19));
  ASSERT_EQ(zr_pv_declare("Texts", &texts, t), 0u);
  ASSERT_EQ(service_->registerPVName("Texts", nullptr), 0);
  ASSERT_EQ(zr_file_device_set("OUT", out), 0u);
  core("", "OUT");
  ASSERT_EQ(save("plain"), 0);
  dropCore();
  core("Encryption : BOOL = TRUE\nPassPhrase : STRING = s3cret\nSignature/Type : DINT = 1\n"
       "Signature/PassPhrase : STRING = sign\n",
       "OUT");
  ASSERT_EQ(save("enc"), 0);
  texts = Texts{};
  ASSERT_EQ(load("enc"), 0);  // and back
  EXPECT_STREQ(texts.c, "x\r\ny");
}

}  // namespace
}  // namespace recipetest
