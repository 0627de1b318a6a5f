// The XML recipe core and its three processes: a save of the parameters as a document
// of "kest.Com.XML" into "<name>.xml" (optionally encrypted and signed), a load with
// the signature checked over the bytes before the document is parsed, and a header
// preview. As with CSV files, the recipe and its signature file are replaced as a pair
// only when both are complete and "Save" is audited only then; a load writes its values
// together at its end and only when it ends without an error; encryption with an empty
// pass phrase is refused.
#pragma once
#include <string>
#include "kest/KsRecipe/FormatProcess.hpp"
#include "kest/KsRecipe/RecipeCore.hpp"

namespace kest {
namespace KsRecipe {

constexpr const char* XML_CONFIG_SECTION = "kest.Recipe.Xml";

class DataModelRecipeCore : public RecipeCore {
 public:
  DataModelRecipeCore(IRegistry* registry, IRegistry* parentRegistry, IRecipeInfo& info, const char* device);

  WriteProcessBase* createWrite(IAsyncResult* result, const char* fileName) override;
  ReadProcessBase* createRead(IAsyncResult* result, const char* fileName, ReadScope::Enum scope) override;
  PreviewProcessBase* createPreview(IAsyncResult* result, const char* fileName, HeaderInfo& header) override;
  std::string fileExtension() override { return "xml"; }
  std::string getConfigSection() override { return XML_CONFIG_SECTION; }
  void saveFailedAlarm() override { alarms_.saveFailed.setDiscrete(); }
  void loadFailedAlarm() override { alarms_.loadFailed.setDiscrete(); }
  void onRegistration(const Tavik::Pointer<IRegistry>& registry) override;

 private:
  RecipeAlarms alarms_;
};

class DataModelWriteProcess : public FormatWriteProcess {
 public:
  using FormatWriteProcess::FormatWriteProcess;
  Status executeAsync() override;
};

class DataModelReadProcess : public FormatReadProcess {
 public:
  using FormatReadProcess::FormatReadProcess;
  Status executeAsync() override;
};

class DataModelPreviewProcess : public PreviewProcessBase {
 public:
  DataModelPreviewProcess(IRegistry& registry, HeaderInfo& header, std::string path, std::string device);
  Status executeIdle() override;

 private:
  std::string path_;
  std::string device_;
};

}  // namespace KsRecipe
}  // namespace kest
