// What the save and load processes of the two recipe formats share: the core's alarm
// block, the device and file name of the request, the failures with their log event
// and alarm, the outcome of a finished save or load, and the reading of the format's
// configuration when a core is registered.
#pragma once
#include <string>
#include "kest/AlarmSystemAdapter.hpp"
#include "kest/KsRecipe/RecipeCore.hpp"
#include "kest/KsRecipe/StorageProcess.hpp"

namespace kest {
namespace KsRecipe {

// The four recipe alarms of a format's core, each raised and reset at once.
struct RecipeAlarms {
  RecipeAlarms()
      : saveFailed(adapter, 0, "SaveFailed"),
        saveFailedPartial(adapter, 1, "SaveFailedPartial"),
        loadFailed(adapter, 2, "LoadFailed"),
        loadFailedPartial(adapter, 3, "LoadFailedPartial") {}
  AlarmSystemAdapter adapter;
  Alarm saveFailed, saveFailedPartial, loadFailed, loadFailedPartial;
};

class FormatWriteProcess : public WriteProcessBase {
 public:
  FormatWriteProcess(IRecipeCore& core, IAsyncResult& result, IRegistry& registry, IRegistry& parentRegistry,
                     std::string device, std::string fileName, IRecipeInfo& info, RecipeAlarms& alarms);

 protected:
  // 0xC0928001 logged with the origin, the file name and the device; "SaveFailed".
  Status fail_(Status origin, const std::string& file);
  // After the file is in place: 0x80928012 (only the header offered), 0x80928015
  // (nothing written), else by the kept status: 0x80928006 ("SaveFailedPartial"),
  // 0xC0928008 ("SaveFailed"), or `success`.
  Status outcome_(uint32_t offered, uint32_t written, Status success);

  std::string device_;
  std::string fileName_;
  RecipeAlarms& alarms_;
};

class FormatReadProcess : public ReadProcessBase {
 public:
  FormatReadProcess(IRecipeCore& core, ReadScope::Enum scope, IAsyncResult& result, IRegistry& registry,
                    IRegistry& parentRegistry, std::string device, std::string fileName, IRecipeInfo& info,
                    RecipeAlarms& alarms);

 protected:
  // 0xC0928002 logged with the origin, the file name and the device; "LoadFailed".
  Status fail_(Status origin, const std::string& file);
  // After the values were read: 0x80928012 (a whole load offered only the header), by
  // the kept status 0x80928007 ("LoadFailedPartial") or 0xC0928009 ("LoadFailed"),
  // 0x80928018 (a whole load found no variable), else 0. The staged values are written
  // unless the outcome is an error.
  Status outcome_(uint32_t offered, uint32_t found, StagedValueStore& staged);

  ReadScope::Enum scope_;
  std::string device_;
  std::string fileName_;
  RecipeAlarms& alarms_;
};

// At registration: attaches the alarms to the registry and starts the automatic save
// and auditing as the format's section says (nothing when it cannot be opened).
template <class Configuration>
void configureCore(RecipeCore& core, RecipeAlarms& alarms, const Tavik::Pointer<IRegistry>& registry,
                   const char* section) {
  if (!registry) return;
  alarms.adapter.attachTo(registry.get());
  ConfigReader reader(registry->getInstanceName(), section);
  if (reader.reader() == nullptr) return;
  Configuration c;
  c.readFrom(*reader.reader());
  if (c.autoSaveType == RecipeConfiguration::Time) core.startAutosave(c.autoSaveInterval, c.startImmediately);
  if (c.auditing) core.enableAuditing();
}

}  // namespace KsRecipe
}  // namespace kest
