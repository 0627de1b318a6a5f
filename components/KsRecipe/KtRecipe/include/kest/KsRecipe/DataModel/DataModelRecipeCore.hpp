// The XML recipe core and its three processes: a save of the parameters as a document
// of "kest.Com.XML" into "<name>.xml" (optionally encrypted and signed), a load with
// the signature checked over the bytes before the document is parsed, and a header
// preview. As with CSV files, the recipe and its signature file are replaced as a pair
// only when both are complete and "Save" is audited only then; a load writes its values
// together at its end and only when it ends without an error; encryption with an empty
// pass phrase is refused.
#pragma once
#include <string>
#include "kest/KsRecipe/Csv/CsvRecipeCore.hpp"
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

class DataModelWriteProcess : public WriteProcessBase {
 public:
  DataModelWriteProcess(IRecipeCore& core, IAsyncResult& result, IRegistry& registry, IRegistry& parentRegistry,
                        std::string device, std::string fileName, IRecipeInfo& info, RecipeAlarms& alarms);
  Status executeAsync() override;

 private:
  Status fail_(Status origin, const std::string& file);

  std::string device_;
  std::string fileName_;
  RecipeAlarms& alarms_;
};

class DataModelReadProcess : public ReadProcessBase {
 public:
  DataModelReadProcess(IRecipeCore& core, ReadScope::Enum scope, IAsyncResult& result, IRegistry& registry,
                       IRegistry& parentRegistry, std::string device, std::string fileName, IRecipeInfo& info,
                       RecipeAlarms& alarms);
  Status executeAsync() override;

 private:
  Status fail_(Status origin, const std::string& file);

  ReadScope::Enum scope_;
  std::string device_;
  std::string fileName_;
  RecipeAlarms& alarms_;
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
