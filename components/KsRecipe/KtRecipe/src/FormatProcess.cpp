// The failures and outcomes that the recipe formats' save and load processes share.
#include "kest/KsRecipe/FormatProcess.hpp"
#include "kest/KsRecipe/RecipeFileJobs.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"

namespace kest {
namespace KsRecipe {

// Device and file name are taken by value and moved in, so the process keeps its own strings for
// its whole run. A later RecipeCore::setFileDevice cannot redirect a save that has already begun.
FormatWriteProcess::FormatWriteProcess(IRecipeCore& core, IAsyncResult& result, IRegistry& registry,
                                       IRegistry& parentRegistry, std::string device, std::string fileName,
                                       IRecipeInfo& info, RecipeAlarms& alarms)
    : WriteProcessBase(core, registry, parentRegistry, info, result),
      device_(std::move(device)),
      fileName_(std::move(fileName)),
      alarms_(alarms) {}

// Gives up the save as a whole. The origin status goes only into the log entry, with file and
// device; the caller gets ERR_SAVE_DATA whatever the origin was.
Status FormatWriteProcess::fail_(Status origin, const std::string& file) {
  logWithFile(listener_, origin, RecipeCode::ERR_SAVE_DATA, file, device_);
  alarms_.saveFailed.setDiscrete();
  return RecipeCode::ERR_SAVE_DATA;
}

// Picks the final status of a save that ran to its end. The first matching test decides, so
// isError() has to be asked before failed(): a kept warning is failed() without being isError(),
// and raises saveFailedPartial instead of saveFailed.
Status FormatWriteProcess::outcome_(uint32_t offered, uint32_t written, Status success) {
  if (offered < 2) {
    listener_.event(RecipeCode::WRN_NO_PV_REGISTERED).send();
    return RecipeCode::WRN_NO_PV_REGISTERED;
  }
  if (written == 0) {
    listener_.event(RecipeCode::WRN_EMPTY_RECIPE).send();
    return RecipeCode::WRN_EMPTY_RECIPE;
  }
  if (listener_.keptStatus.isError()) {
    alarms_.saveFailed.setDiscrete();
    return RecipeCode::ERR_SAVE_WITH_ERRORS;
  }
  if (listener_.keptStatus.failed()) {
    alarms_.saveFailedPartial.setDiscrete();
    return RecipeCode::WRN_SAVE_WITH_WARN;
  }
  return success;
}

FormatReadProcess::FormatReadProcess(IRecipeCore& core, ReadScope::Enum scope, IAsyncResult& result,
                                     IRegistry& registry, IRegistry& parentRegistry, std::string device,
                                     std::string fileName, IRecipeInfo& info, RecipeAlarms& alarms)
    : ReadProcessBase(core, registry, parentRegistry, info, result),
      scope_(scope),
      device_(std::move(device)),
      fileName_(std::move(fileName)),
      alarms_(alarms) {}

// Gives up the load without touching the staged values: apply() is called in outcome_ only, so
// nothing reaches the variables by this path.
Status FormatReadProcess::fail_(Status origin, const std::string& file) {
  logWithFile(listener_, origin, RecipeCode::ERR_LOAD_DATA, file, device_);
  alarms_.loadFailed.setDiscrete();
  return RecipeCode::ERR_LOAD_DATA;
}

// Settles a load and releases its staged values. The branch for a kept error is the only one that
// returns before apply(); after a warning the values that could be read are still applied.
Status FormatReadProcess::outcome_(uint32_t offered, uint32_t found, StagedValueStore& staged) {
  // The two tests on counts hold for a whole-recipe load only; with a narrower scope, a file
  // without matching values gives 0.
  const bool whole = scope_ == ReadScope::WholeRecipe;
  Status result = 0;
  if (whole && offered < 2) {
    listener_.event(RecipeCode::WRN_NO_PV_REGISTERED).send();
    result = RecipeCode::WRN_NO_PV_REGISTERED;
  } else if (listener_.keptStatus.isError()) {
    alarms_.loadFailed.setDiscrete();
    return RecipeCode::ERR_LOAD_WITH_ERRORS;  // no variable changes
  } else if (listener_.keptStatus.failed()) {
    alarms_.loadFailedPartial.setDiscrete();
    result = RecipeCode::WRN_LOAD_WITH_WARN;
  } else if (whole && found == 0) {
    listener_.event(RecipeCode::WRN_NO_PV_FOUND).send();
    result = RecipeCode::WRN_NO_PV_FOUND;
  }
  staged.apply();
  return result;
}

}  // namespace KsRecipe
}  // namespace kest
