// The recipe formats' shared file work: the save's output chain and pair replacement,
// the load's single read with its signature check and decryption.
#include "kest/KsRecipe/RecipeFileJobs.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"
#include "kest/storage/MemoryStream.hpp"

namespace kest {
namespace KsRecipe {

RecipeFileWriter::RecipeFileWriter(StorageProcess& process, const RecipeConfiguration& configuration,
                                   const Filesystem::Device& device, const Filesystem::Path& path)
    : process_(process),
      configuration_(configuration),
      pair_(device, path),
      file_(4096),
      fileStream_(file_),
      current_(&fileStream_) {}

Status RecipeFileWriter::open() {
  // Recovery has to come before the create: when it puts a backup back it also discards the
  // temporaries, which would take the new file with them.
  pair_.recover();
  const Status s = file_.create(pair_.recipeTemp.c_str(), pair_.device.c_str(), true);
  if (s.failed()) {
    pair_.discardTemporaries();
    return s;
  }
  // The digest stream sits next to the file and encryption goes in front of it, so data runs
  // through encryption, digest and file in that order. The signature thus covers the stored bytes,
  // which is what verifySignature() hashes before anything is decrypted.
  if (configuration_.signature) {
    RecipeKey key;
    key.setSignaturePhrase(configuration_.signaturePassPhrase);
    mac_.reset(new Storage::OutStreamSha256(&fileStream_, key.bytes, sizeof key.bytes));
    current_ = mac_.get();
  }
  if (configuration_.encryption) {
    encryption_.setPassPhrase(configuration_.passPhrase);
    current_ = encryption_.addEncryption(*current_);
  }
  return 0;
}

Status RecipeFileWriter::finish() {
  // The flush goes first so that data still held in the chain reaches the digest and the file
  // before the size is taken and the file closed.
  current_->flush();
  size_ = file_.size();
  Status s = file_.close();
  if (!s.failed() && configuration_.signature) {
    Tavik::Pointer<IData> document = process_.tryCreateNewDataModel();
    const Status kept = process_.listener().keptStatus;
    // This failure stands only if there is no document; a status the listener kept tells more than
    // the general code and goes first.
    s = kept.failed() ? kept : Status(RecipeCode::ERR_NO_DOCUMENT);
    if (document) {
      uint8_t digest[Crypto::kSha256Size];
      mac_->getResult(digest);
      StdSignatureWriter signature(*document, pair_.signatureTemp, pair_.device);
      s = signature.write(signatureText(digest).c_str());
    }
  }
  if (s.failed()) {
    pair_.discardTemporaries();
    return s;
  }
  // Until this call only temporary files were written here, so a failure above leaves the present
  // recipe and signature as they were.
  return pair_.commit(configuration_.signature);
}

void RecipeFileWriter::abandon() {
  file_.close();
  pair_.discardTemporaries();
}

Status readRecipeFile(const Filesystem::Device& device, const Filesystem::Path& path, std::string& bytes,
                      unsigned long* size) {
  // A replacement cut short may have left the recipe only under its backup name, so the pair is
  // put right before the open.
  RecipeFilePair(device, path).recover();
  File file(0);
  Status s = file.open(path.c_str(), device.c_str(), true);
  if (s.failed()) return s;
  const unsigned long length = file.size();
  // The caller learns the size even when the file is then refused as too large.
  if (size) *size = length;
  // Checked before the resize, so an oversized file costs no memory.
  if (length > kMaxRecipeFileSize) {
    file.close();
    return RecipeCode::ERR_LOAD_DATA;
  }
  bytes.resize(length);
  // An empty file skips the read and returns success with empty bytes.
  if (length) s = file.read(&bytes[0], length);
  const Status closed = file.close();
  return s.failed() ? s : closed;
}

Status verifySignature(StorageProcess& process, const RecipeConfiguration& configuration, const std::string& bytes,
                       const Filesystem::Path& path, const Filesystem::Device& device) {
  Tavik::Pointer<IData> document = process.tryCreateNewDataModel();
  if (!document) {
    const Status kept = process.listener().keptStatus;
    return kept.failed() ? kept : Status(RecipeCode::ERR_NO_DOCUMENT);
  }
  llvm::SmallString<80> stored;
  StdSignatureWriter signature(*document, signaturePath(path), device);
  const Status read = signature.read(stored);
  // The listener gets the cause as the origin, while the caller sees one code for every read
  // failure, including the mismatch code that read() gives for an empty document.
  if (read.failed()) {
    process.listener().event(read, RecipeCode::ERR_SIGNATURE_READ).send();
    return RecipeCode::ERR_SIGNATURE_READ;
  }
  // The key as the document's derivation made it (the next save writes the current one).
  uint8_t digest[Crypto::kSha256Size] = {};
  // With an unknown derivation no key can be made; the digest is then not computed, and the test
  // below refuses the file before comparing it.
  const bool known = signature.derivation != SignatureDerivation::Unknown;
  if (known) {
    RecipeKey key;
    key.setSignaturePhrase(configuration.signaturePassPhrase, signature.derivation);
    Crypto::HmacSha256 mac(key.bytes, sizeof key.bytes);
    // Hashes the bytes as they lie in the file, still encrypted if the recipe is, to match the
    // order of the save's chain.
    mac.update(bytes.data(), bytes.size());
    mac.finish(digest);
  }
  if (!known || !signatureMatches(stored.str(), digest)) {
    Log::EventRef e = process.listener().event(RecipeCode::ERR_SIGNATURE_MISMATCH);
    if (e) {
      e->attach(path.c_str());
      e.send();
    }
    return RecipeCode::ERR_SIGNATURE_MISMATCH;
  }
  return 0;
}

std::string plainText(const std::string& bytes, const RecipeConfiguration& configuration) {
  if (!configuration.encryption) return bytes;
  RecipeDecryption decryption;
  decryption.setPassPhrase(configuration.passPhrase);
  Storage::InStreamMemory memory(bytes.data(), bytes.size());
  // The filter belongs to decryption, so both locals have to stay alive until the read loop is
  // done.
  Storage::IInStream* in = decryption.addDecryption(memory);
  std::string text;
  text.reserve(bytes.size());
  const void* block = nullptr;
  unsigned long length = 0;
  while (!in->read(&block, &length)) text.append(static_cast<const char*>(block), length);
  return text;
}

void logWithFile(StatusListener& listener, Status origin, Status status, const std::string& file,
                 const std::string& device) {
  Log::EventRef e = listener.event(origin, status);
  // The reference can be empty, for instance when a bounded LoggingStatusListener has reached its
  // limit; the status is then not logged.
  if (e) {
    e->attach(file.c_str());
    e->attach(device.c_str());
    e.send();
  }
}

}  // namespace KsRecipe
}  // namespace kest
