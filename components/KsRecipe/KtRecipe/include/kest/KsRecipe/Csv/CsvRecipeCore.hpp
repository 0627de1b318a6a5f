// The CSV recipe core and its three processes: a save into "<name>.csv" (optionally
// encrypted and signed), a load with the signature checked first, and a header
// preview. Results and alarms ("SaveFailed", "SaveFailedPartial", "LoadFailed",
// "LoadFailedPartial", each raised and reset at once) follow the outcome.
//
// A save writes the recipe and its signature to temporaries and replaces the old pair
// only when both are complete (RecipeFilePair); "Save" is audited only then. A load
// reads the file once (at most kMaxRecipeFileSize bytes): signature, decryption and
// parsing run over the same bytes, and the values that pass their checks are written
// together at the end, only when the load ends without an error. Encryption with an
// empty pass phrase is refused by both.
#pragma once
#include <string>
#include "kest/KsRecipe/Csv/CsvConfiguration.hpp"
#include "kest/KsRecipe/FormatProcess.hpp"
#include "kest/KsRecipe/RecipeCore.hpp"

namespace kest {
namespace KsRecipe {

class CsvRecipeCore : public RecipeCore {
 public:
  CsvRecipeCore(IRegistry* registry, IRegistry* parentRegistry, IRecipeInfo& info, const char* device);

  WriteProcessBase* createWrite(IAsyncResult* result, const char* fileName) override;
  ReadProcessBase* createRead(IAsyncResult* result, const char* fileName, ReadScope::Enum scope) override;
  PreviewProcessBase* createPreview(IAsyncResult* result, const char* fileName, HeaderInfo& header) override;
  std::string fileExtension() override { return "csv"; }
  std::string getConfigSection() override { return CSV_CONFIG_SECTION; }
  void saveFailedAlarm() override { alarms_.saveFailed.setDiscrete(); }
  void loadFailedAlarm() override { alarms_.loadFailed.setDiscrete(); }
  void onRegistration(const Tavik::Pointer<IRegistry>& registry) override;

  RecipeAlarms& alarms() { return alarms_; }

 private:
  RecipeAlarms alarms_;
};

class CsvWriteProcess : public FormatWriteProcess {
 public:
  using FormatWriteProcess::FormatWriteProcess;
  Status executeAsync() override;
};

class CsvReadProcess : public FormatReadProcess {
 public:
  using FormatReadProcess::FormatReadProcess;
  Status executeAsync() override;
};

class CsvPreviewProcess : public PreviewProcessBase {
 public:
  CsvPreviewProcess(IRegistry& registry, HeaderInfo& header, std::string path, std::string device);
  Status executeIdle() override;

 private:
  std::string path_;
  std::string device_;
};

}  // namespace KsRecipe
}  // namespace kest
