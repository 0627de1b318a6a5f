// The file work that the recipe formats share in their background jobs.
//
// RecipeFileWriter: a save's output. `open` recovers a save cut short and creates
// "<file>.tmp"; the format writes into `stream()` (the HMAC filter over the file when
// the signature is on, the AES filter over that when encryption is on); `finish`
// flushes the chain, closes the file (so a failing last write or close is seen before
// anything is decided), writes "<file>.ksrecipesgn.tmp" and replaces the old pair.
// Any failure removes the temporaries and leaves the old pair; its status is answered.
//
// The load side: the recipe file's bytes read once (at most kMaxRecipeFileSize), the
// signature checked over exactly those bytes, and the plain text taken from them.
#pragma once
#include <memory>
#include <string>
#include "kest/KsRecipe/RecipeConfiguration.hpp"
#include "kest/KsRecipe/RecipeCrypto.hpp"
#include "kest/KsRecipe/RecipeFilePair.hpp"
#include "kest/KsRecipe/StorageProcess.hpp"
#include "kest/file/File.hpp"

namespace kest {
namespace KsRecipe {

class RecipeFileWriter {
 public:
  RecipeFileWriter(StorageProcess& process, const RecipeConfiguration& configuration, const Filesystem::Device& device,
                   const Filesystem::Path& path);
  Status open();
  Storage::IOutStream& stream() { return *current_; }
  Status finish();
  // Gives the save up: the file is closed and the temporaries removed.
  void abandon();
  unsigned long size() const { return size_; }

 private:
  class FileStream : public Storage::IOutStream {
   public:
    explicit FileStream(File& file) : file_(file) {}
    void write(const void* data, unsigned long length) override { file_.write(data, length); }
    void flush() override {}

   private:
    File& file_;
  };

  StorageProcess& process_;
  const RecipeConfiguration& configuration_;
  RecipeFilePair pair_;
  File file_;
  FileStream fileStream_;
  std::unique_ptr<Storage::OutStreamSha256> mac_;
  RecipeEncryption encryption_;
  Storage::IOutStream* current_;
  unsigned long size_ = 0;
};

// 0, the file's status, or 0xC0928002 for a file over kMaxRecipeFileSize (its size in
// `size`). A save cut short is recovered first.
Status readRecipeFile(const Filesystem::Device& device, const Filesystem::Path& path, std::string& bytes,
                      unsigned long* size);
// 0, or the failure already logged (0xC09008BA: no signature to read, 0xC09008B9: it
// differs, or the document's creation failure).
Status verifySignature(StorageProcess& process, const RecipeConfiguration& configuration, const std::string& bytes,
                       const Filesystem::Path& path, const Filesystem::Device& device);
// The text the bytes hold: decrypted when encryption is on (with its zero padding).
std::string plainText(const std::string& bytes, const RecipeConfiguration& configuration);
// Logs `status` with the origin and the texts file name and device.
void logWithFile(StatusListener& listener, Status origin, Status status, const std::string& file,
                 const std::string& device);
// TRUE when encryption or signature is on with an empty pass phrase (refused by every
// job).
inline bool publicKey(const RecipeConfiguration& c) {
  return (c.encryption && c.passPhrase.empty()) || (c.signature && c.signaturePassPhrase.empty());
}

}  // namespace KsRecipe
}  // namespace kest
