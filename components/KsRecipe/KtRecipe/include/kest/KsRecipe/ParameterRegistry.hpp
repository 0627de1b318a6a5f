// The parameter registry: one factory per library ("kest.Recipe.ParameterFactory"),
// through which each registering block creates a parameter provider and a parameter
// service in its own registry; the service registers the block's variables (by name
// or by address) and confirms saves; the provider hands the variables to the recipe
// cores of the registry tree, announces saves to the block and passes update
// requests on. Each registered variable is a PvNamedParameter.
//
// A value from a recipe file reaches a variable only through the parameter that
// registered it: PvNamedParameter::read takes a file value only when its name is the
// registered (trimmed) name or a member or element of it; any other is reported
// (0x809008A1, the name attached) and skipped, so a file cannot write other variables.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "kest/Service.hpp"
#include "zr/pvconfig.h"

namespace kest {
namespace KsRecipe {

class PvNamedParameter : public IParameter {
 public:
  PvNamedParameter(std::string name, std::string category);
  const char* name() override { return name_.c_str(); }  // as registered, untrimmed
  bool write(StorageContext& context, StatusListener& listener, IParameterWriter* writer) override;
  bool read(StorageContext& context, StatusListener& listener, IParameterReader* reader) override;
  const std::string& category() const { return category_; }
  // A file value's name belongs to this variable: the trimmed registered name itself,
  // or it followed by '.' or '['.
  bool owns(const char* fileName) const;

 private:
  std::string name_;
  std::string category_;
  std::string trimmed_;
};

class StdParameterProviderService : public ServiceBase<IParameterProvider> {
 public:
  StdParameterProviderService(IParameterChangeListener& listener, const char* category);
  ~StdParameterProviderService() override;

  void addParameter(IParameter* parameter);  // owned from then on
  void query(IParameterQuery& query) override;
  void notifyUpdate(const StorageContext& context) override;
  Status notifySave(IRecipeCore* core, const StorageContext& context) override;
  void cancelSave(IRecipeCore* core) override;
  // Confirms the pending announcement once; nothing without one.
  void confirmSave();

  size_t parameterCount() const { return parameters_.size(); }
  IParameter* parameter(size_t i) const { return parameters_[i].get(); }
  bool pending() const { return !pendingCore_.empty(); }

 private:
  IParameterChangeListener& changeListener_;
  WeakServiceRef<IRecipeCore> pendingCore_;
  std::vector<std::unique_ptr<IParameter>> parameters_;
  std::string category_;
};

class StdParameterService : public ServiceBase<IParameterService> {
 public:
  static constexpr const char* SERVICE_NAME = "kest.Recipe.ParameterService";
  StdParameterService(Tavik::Pointer<IPVNameService> pvNameService, StdParameterProviderService& provider);

  Status registerPVName(const char* name, const char* category) override;
  Status registerPVAddress(UDINT address, const char* category) override;
  void confirmSave() override { provider_.confirmSave(); }

 private:
  Tavik::Pointer<IPVNameService> pvNameService_;
  StdParameterProviderService& provider_;
};

class StdParameterFactory : public ServiceBase<IParameterFactory> {
 public:
  static constexpr const char* SERVICE_NAME = "kest.Recipe.ParameterFactory";
  // Watches the service that `ref` watches ("kest.Com.PVName") with a reference of its own.
  explicit StdParameterFactory(const WeakServiceRef<IPVNameService>& ref);

  IParameterService* createService(IRegistry& registry, IParameterChangeListener& listener,
                                   const char* category) override;

 private:
  WeakServiceRef<IPVNameService> pvNameService_;
};

}  // namespace KsRecipe
}  // namespace kest
