// Key holders, signature texts and the signature document of recipe files.
#include "kest/KsRecipe/RecipeCrypto.hpp"
#include <cstring>
#include "kest/KsRecipe/RecipeStatus.hpp"

namespace kest {
namespace KsRecipe {

const uint8_t AES_IV[Crypto::kAesBlockSize] = {0xc4, 0xe1, 0xf0, 0x7a, 0x9b, 0x3d, 0x52, 0x86,
                                               0xe0, 0xa7, 0xf4, 0x1c, 0x9d, 0x2b, 0x63, 0x58};

Storage::IOutStream* RecipeEncryption::addEncryption(Storage::IOutStream& next) {
  // The old filter is destroyed before the new one is built; a single reset with the new object
  // would build first and destroy afterwards.
  filter_.reset();
  filter_.reset(new Storage::OutStreamAes(next, AES_IV, key_.bytes));
  return filter_.get();
}

Storage::IInStream* RecipeDecryption::addDecryption(Storage::IInStream& source) {
  // filter_ keeps ownership of the returned stream, so this object must outlive the reading, and a
  // second call ends the first stream.
  filter_.reset(new Storage::InStreamAes(source, AES_IV, key_.bytes));
  return filter_.get();
}

void RecipeKey::setSignaturePhrase(llvm::StringRef phrase, SignatureDerivation::Enum derivation) {
  // Any value other than PlainSha256 takes the labelled hash, Unknown included, so callers must
  // sort out Unknown first, as verifySignature() does.
  if (derivation == SignatureDerivation::PlainSha256) return setPassPhrase(phrase);
  Crypto::Sha256 h;
  h.update(kSignatureKeyLabel, sizeof kSignatureKeyLabel);  // with its NUL: the label ends there
  h.update(phrase.data(), phrase.size());
  h.finish(bytes);
}

std::string signatureText(const uint8_t mac[Crypto::kSha256Size]) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text(2 * Crypto::kSha256Size, '0');
  for (size_t i = 0; i < Crypto::kSha256Size; ++i) {
    // High half first: the byte 0xa7 becomes 'a' at 2 * i and '7' at 2 * i + 1.
    text[2 * i] = kDigits[mac[i] >> 4];
    text[2 * i + 1] = kDigits[mac[i] & 15];
  }
  return text;
}

bool signatureMatches(llvm::StringRef stored, const uint8_t mac[Crypto::kSha256Size]) {
  // The length is settled first because the loop indexes bytes by i / 2 and has no other bound.
  if (stored.size() != 2 * Crypto::kSha256Size) return false;
  uint8_t bytes[Crypto::kSha256Size];
  // A character that is no hex digit counts as 0 and is only remembered here, so the loop and the
  // comparison still run to their end.
  bool digits = true;
  for (size_t i = 0; i < stored.size(); ++i) {
    const char c = stored[i];
    unsigned v = 0;
    if (c >= '0' && c <= '9') v = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') v = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v = static_cast<unsigned>(c - 'A' + 10);
    else digits = false;
    // The even character assigns the byte and the odd one adds to it, so the uninitialised array
    // is never read: "a7" gives 160, then 160 | 7 = 167.
    if (i % 2 == 0) bytes[i / 2] = static_cast<uint8_t>(v << 4);
    else bytes[i / 2] = static_cast<uint8_t>(bytes[i / 2] | v);
  }
  const bool equal = Crypto::equalConstantTime(bytes, mac, Crypto::kSha256Size);
  return digits && equal;
}

Filesystem::Path signaturePath(const Filesystem::Path& recipeFile) {
  return Filesystem::Path(recipeFile.str() + kSignatureExtension);
}

Status StdSignatureWriter::write(const char* value) {
  document_.init();
  IDataNodeWriter& w = document_.writer();
  w.beginElement(kSignatureElement);
  w.addAttribute("Type", kSignatureType);
  w.addAttribute("Value", value ? value : "");
  // read() maps this text to Labelled, so it must change together with the derivation that made
  // the key.
  w.addAttribute(kSignatureDerivationAttribute, "2");
  w.endElement();
  return document_.save(file_.c_str(), device_.c_str());
}

Status StdSignatureWriter::read(llvm::SmallVectorImpl<char>& value) {
  value.clear();
  const Status loaded = document_.load(file_.c_str(), device_.c_str());
  if (loaded.failed()) return loaded;
  IDataNodeReader& r = document_.cursor(nullptr);
  if (!r.exists()) return RecipeCode::ERR_SIGNATURE_MISMATCH;
  // A missing element is no failure here: the value stays empty, and signatureMatches() then
  // refuses it for its length.
  const bool element = r.toChild(kSignatureElement);
  const char* text = element ? r.attribute("Value", "") : "";
  value.append(text, text + std::strlen(text));
  const llvm::StringRef named = element ? r.attribute(kSignatureDerivationAttribute, "") : "";
  // A document without the attribute is taken as made with the plain derivation.
  if (named.empty()) derivation = SignatureDerivation::PlainSha256;
  else if (named == "2") derivation = SignatureDerivation::Labelled;
  else derivation = SignatureDerivation::Unknown;
  return 0;
}

}  // namespace KsRecipe
}  // namespace kest
