// Encryption and signature of recipe files. The encryption key is the SHA-256 of its
// pass phrase's bytes; the signature key is the SHA-256 of the label
// kSignatureKeyLabel followed by its phrase, so that one phrase never gives one key for
// both (signature documents without the attribute "Derivation" were made with the
// phrase's plain SHA-256 and are still checked with it). Encrypted files are AES-256-CBC with the one fixed
// initialisation vector AES_IV and zero padding; a signature is the HMAC-SHA-256 of the
// recipe file's bytes as they lie on the device, kept as 64 lower-case hexadecimal
// digits in the attribute "Value" of the element "KsRecipeSignature" (with "Type"
// "HMAC-SHA256") of an XML file next to the recipe file ("<file>.ksrecipesgn").
//
// An empty pass phrase with encryption or signature on is refused by the processes (it
// would be a public key); the holders themselves take any text.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "kest/KsRecipe/Filesystem.hpp"
#include "kest/Status.hpp"
#include "kest/crypto/Crypto.hpp"
#include "kest/storage/CryptoStream.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"
#include "zr/xml.h"

namespace kest {
namespace KsRecipe {

extern const uint8_t AES_IV[Crypto::kAesBlockSize];  // c4e1f07a9b3d5286e0a7f41c9d2b6358
constexpr const char* kSignatureExtension = ".ksrecipesgn";
constexpr const char* kSignatureElement = "KsRecipeSignature";
constexpr const char* kSignatureType = "HMAC-SHA256";
constexpr const char* kSignatureDerivationAttribute = "Derivation";
constexpr const char kSignatureKeyLabel[] = "kest recipe signature key";

// How a signature document's key was derived from its phrase.
namespace SignatureDerivation {
enum Enum : unsigned { Unknown = 0, PlainSha256 = 1, Labelled = 2, Current = Labelled };
}

struct RecipeKey {
  void setPassPhrase(llvm::StringRef phrase) { Crypto::sha256(phrase.data(), phrase.size(), bytes); }
  // The signature key of `phrase` under `derivation` (Unknown gives the current one).
  void setSignaturePhrase(llvm::StringRef phrase, SignatureDerivation::Enum derivation = SignatureDerivation::Current);
  uint8_t bytes[Crypto::kAes256KeySize] = {};
};

class RecipeEncryption {
 public:
  void setPassPhrase(llvm::StringRef phrase) { key_.setPassPhrase(phrase); }
  // A new encrypting filter over `next` (replacing one made before), owned by the holder.
  Storage::IOutStream* addEncryption(Storage::IOutStream& next);

 private:
  std::unique_ptr<Storage::OutStreamAes> filter_;
  RecipeKey key_;
};

class RecipeDecryption {
 public:
  void setPassPhrase(llvm::StringRef phrase) { key_.setPassPhrase(phrase); }
  Storage::IInStream* addDecryption(Storage::IInStream& source);

 private:
  std::unique_ptr<Storage::InStreamAes> filter_;
  RecipeKey key_;
};

// The 64 lower-case hexadecimal digits of a MAC, first byte first.
std::string signatureText(const uint8_t mac[Crypto::kSha256Size]);
// TRUE only for exactly 64 hexadecimal digits (either case) that spell `mac`; the
// bytes are compared in constant time.
bool signatureMatches(llvm::StringRef stored, const uint8_t mac[Crypto::kSha256Size]);
// "<recipe file>.ksrecipesgn".
Filesystem::Path signaturePath(const Filesystem::Path& recipeFile);

class ISignatureWriter {
 public:
  virtual ~ISignatureWriter() {}
  virtual Status write(const char* value) = 0;
};

class ISignatureReader {
 public:
  virtual ~ISignatureReader() {}
  virtual Status read(llvm::SmallVectorImpl<char>& value) = 0;
  // The derivation the last read document names (PlainSha256 when it names none).
  SignatureDerivation::Enum derivation = SignatureDerivation::PlainSha256;
};

// The signature document of one recipe file (the document is the caller's).
class StdSignatureWriter : public ISignatureWriter, public ISignatureReader {
 public:
  StdSignatureWriter(IData& document, Filesystem::Path file, Filesystem::Device device)
      : document_(document), file_(std::move(file)), device_(std::move(device)) {}
  // Writes the element (with the current derivation) into the document and saves it to
  // `file` (0xC0928008 when the document offers no writer; else the save's status).
  Status write(const char* value) override;
  // Loads `file`: a negative load status is the answer; the value of "Value" (empty
  // when missing) goes to `value`, the derivation it names to `derivation` (Unknown
  // for a name of none known).
  Status read(llvm::SmallVectorImpl<char>& value) override;

 private:
  IData& document_;
  Filesystem::Path file_;
  Filesystem::Device device_;
};

}  // namespace KsRecipe
}  // namespace kest
