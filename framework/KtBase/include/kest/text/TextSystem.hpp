// A component's access to the text service "kest.Com.Text": localized texts by
// namespace and id in the options' language, and formatting of texts with placeholders
// (syntax in kest/ITextService.hpp), delivered into a character array (cut, always
// NUL-terminated), a std::string (replaced) or a character vector (cleared, no NUL).
//
// The service is looked up once, when the text system is made; without it every call
// answers SERVICE_NOT_FOUND (0xC09003E9) and leaves the destination untouched. An empty
// namespace means that the id reads "namespace/id" (split at its last '/'); a missing
// or empty part answers NULL_ARGUMENT (0xC09003EF). Other results are the service's.
#pragma once
#include <string>
#include "kest/platform/ITextService.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/Status.hpp"
#include "kest/text/TextOptions.hpp"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {

class TextSystem {
 public:
  TextSystem();
  explicit TextSystem(const TextOptions& options);
  // Uses the given service (acquired) instead of looking one up.
  TextSystem(ITextService* service, const TextOptions& options);

  // The library's shared text system (default options), made on first use and
  // destroyed by the module's exit list.
  static TextSystem& current();

  Status getText(llvm::StringRef ns, llvm::StringRef id, llvm::MutableArrayRef<char> destination);
  Status getText(llvm::StringRef ns, llvm::StringRef id, std::string& destination);
  Status getText(llvm::StringRef ns, llvm::StringRef id, llvm::SmallVectorImpl<char>& destination);

  Status formatText(llvm::StringRef text, llvm::MutableArrayRef<char> destination);
  Status formatText(llvm::StringRef text, std::string& destination);
  Status formatText(llvm::StringRef text, llvm::SmallVectorImpl<char>& destination);
  // With named arguments from the provider, and the measurement system (0 when unset).
  Status formatText(llvm::StringRef text, std::string& destination, ITextArgumentProvider& provider);
  Status formatText(llvm::StringRef text, llvm::SmallVectorImpl<char>& destination,
                    ITextArgumentProvider& provider);

  const TextOptions& options() const { return options_; }
  void setOptions(const TextOptions& options) { options_ = options; }
  bool hasService() const { return static_cast<bool>(service_); }

 private:
  Status getText_(llvm::StringRef ns, llvm::StringRef id, ITextObserver& observer);
  Status format_(llvm::StringRef text, ITextObserver& observer, ITextArgumentProvider* provider);

  Tavik::Pointer<ITextService> service_;
  TextOptions options_;
};

}  // namespace kest
