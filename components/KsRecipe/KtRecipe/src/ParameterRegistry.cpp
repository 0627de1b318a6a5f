// The parameter factory, provider and service, and the registered variable.
#include "kest/KsRecipe/ParameterRegistry.hpp"
#include "kest/KsRecipe/PvAccess/PvElements.hpp"
#include "kest/KsRecipe/PvAccess/PvSystem.hpp"
#include "kest/KsRecipe/PvAccess/PvTreeWalker.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"
#include "kest/KsRecipe/TypedValues.hpp"

namespace kest {
namespace KsRecipe {

namespace {

// Hands a file value to the value writer only when it names the registered variable
// or one of its members or elements.
class RegisteredNameFilter : public IRecipeVisitor {
 public:
  // Keeps references only, so parameter, next visitor and listener must outlive the filter. In
  // PvNamedParameter::read it lives just for one traverse call.
  RegisteredNameFilter(const PvNamedParameter& parameter, IRecipeVisitor& next, StatusListener& listener)
      : parameter_(parameter), next_(next), listener_(listener) {}

  // A value outside the variable is logged under its file name and dropped; the value writer never
  // sees it.
  void visitValue(const char* name, const char* typeName, IParameterValue& value) override {
    if (parameter_.owns(name)) return next_.visitValue(name, typeName, value);
    Log::EventRef e = listener_.event(RecipeCode::WRN_PV_NOT_FOUND);
    if (e) {
      e->attach(name ? name : "");
      e.send();
    }
  }
  // Failures carry no variable name to test, so they pass on unfiltered.
  void visitFailed(const char* text, long status) override { next_.visitFailed(text, status); }

 private:
  const PvNamedParameter& parameter_;
  IRecipeVisitor& next_;
  StatusListener& listener_;
};

}  // namespace

// The argument name is already moved from when trimmed_ is built, which is why it reads name_.
// This relies on name_ being declared before trimmed_ in the class, as members are initialised in
// that order.
PvNamedParameter::PvNamedParameter(std::string name, std::string category)
    : name_(std::move(name)), category_(std::move(category)), trimmed_(trimName(name_.c_str()).str()) {}

// False means the parameter took no part: its category is excluded or there is no writer. True
// means the walk ran, even if it met failures; those reach recipeWriter through visitFailed.
bool PvNamedParameter::write(StorageContext& context, StatusListener& listener, IParameterWriter* writer) {
  if (!context.includesCategory(category_.c_str()) || writer == nullptr) return false;
  // The walk's own events go to this separate listener. The save's listener is handed to
  // recipeWriter alone.
  LoggingStatusListener walkListener("KsRecipe");
  RecipeWriter recipeWriter(listener, writer);
  if (PvAccess::isAvailable()) {
    PvAccess::walkElements(trimmed_.c_str(), recipeWriter, walkListener);
  } else {
    PvTreeWalker walker(recipeWriter, walkListener);
    walker.performWalk(trimmed_.c_str());
  }
  return true;
}

bool PvNamedParameter::read(StorageContext& context, StatusListener& listener, IParameterReader* reader) {
  if (!context.includesCategory(category_.c_str()) || reader == nullptr) return false;
  // With a store in the context the values go there, which lets a load hold them back until its
  // outcome is known. Without one they go to the PlainValueStore instance.
  PvWriter pvWriter(listener, context.store ? *context.store : PlainValueStore::instance());
  RegisteredNameFilter filter(*this, pvWriter, listener);
  reader->traverse("PvParameter", filter);
  return true;
}

// Matches whole name parts, not bare prefixes. A variable "gRec" owns "gRec", "gRec.a" and
// "gRec[2]" but not "gRecipe", where the character after the prefix is 'i'. An empty name owns
// nothing.
bool PvNamedParameter::owns(const char* fileName) const {
  const llvm::StringRef n(fileName ? fileName : "");
  const llvm::StringRef own(trimmed_);
  if (own.empty() || !n.startswith(own)) return false;
  // The length is compared first, because n[own.size()] would lie past the end when both names are
  // equally long.
  return n.size() == own.size() || n[own.size()] == '.' || n[own.size()] == '[';
}

// ---- provider ----

StdParameterProviderService::StdParameterProviderService(IParameterChangeListener& listener, const char* category)
    : ServiceBase("kest.Recipe.ParameterProvider"), changeListener_(listener), category_(category ? category : "") {}

StdParameterProviderService::~StdParameterProviderService() = default;

// Takes ownership of the parameter; null is ignored. Duplicates are not looked for, so a variable
// registered twice is offered twice by query.
void StdParameterProviderService::addParameter(IParameter* parameter) {
  if (parameter != nullptr) parameters_.emplace_back(parameter);
}

void StdParameterProviderService::query(IParameterQuery& query) {
  for (auto& p : parameters_) query.nextParameter(p.get());
}

void StdParameterProviderService::notifyUpdate(const StorageContext& context) {
  if (context.includesCategory(category_.c_str())) changeListener_.notifyUpdate();
}

// Asks the block to prepare its data for a save. 0 means that a confirmation will follow through
// confirmSave; WRN_NO_CONFIRMATION means that there is none to wait for. Only one save at a time
// can be pending for a provider.
Status StdParameterProviderService::notifySave(IRecipeCore* core, const StorageContext& context) {
  if (!context.includesCategory(category_.c_str())) return RecipeCode::WRN_CATEGORY_EXCLUDED;
  if (!pendingCore_.empty()) return RecipeCode::ERR_SYNC_SAVE_ACTIVE;
  // Bound before the block is asked: a block in another task may confirm as soon as it
  // has answered, and its confirmation must find the save it belongs to.
  pendingCore_.assign(core);
  if (changeListener_.notifySave()) return 0;
  // No confirmation will come to clear the entry, and left in place it would make the next save
  // fail with ERR_SYNC_SAVE_ACTIVE.
  pendingCore_.assign(nullptr);
  return RecipeCode::WRN_NO_CONFIRMATION;
}

// Clears the entry only for the core that set it, so one core cannot cancel a save that another is
// waiting on.
void StdParameterProviderService::cancelSave(IRecipeCore* core) {
  Tavik::Pointer<IRecipeCore> pending = pendingCore_.lock();
  if (pending && pending.get() == core) pendingCore_.assign(nullptr);
}

// Without a pending save, as on a second confirmation, this does nothing.
void StdParameterProviderService::confirmSave() {
  Tavik::Pointer<IRecipeCore> core = pendingCore_.lock();
  if (!core) return;
  // Free before the confirmation lets the save go on, so the next save finds it free.
  pendingCore_.assign(nullptr);
  core->confirmSave();
}

// ---- service ----

StdParameterService::StdParameterService(Tavik::Pointer<IPVNameService> pvNameService,
                                         StdParameterProviderService& provider)
    : ServiceBase(SERVICE_NAME), pvNameService_(std::move(pvNameService)), provider_(provider) {}

// The variable must already exist, since the check asks the platform for it. The name is passed on
// untrimmed, because PvNamedParameter makes its own trimmed copy.
Status StdParameterService::registerPVName(const char* name, const char* category) {
  if (name == nullptr) return Code::NULL_POINTER;
  // The walks and the value writer use the name without surrounding blanks; so does the check.
  const std::string trimmed = trimName(name).str();
  if (!PvSystem::isPvNameValid(trimmed.c_str())) return RecipeCode::ERR_INVALID_PV_NAME;
  provider_.addParameter(new PvNamedParameter(name, category ? category : ""));
  return 0;
}

// The address is turned into a name once, here. From then on the variable is saved and loaded by
// that name, like one from registerPVName.
Status StdParameterService::registerPVAddress(UDINT address, const char* category) {
  if (address == 0) return Code::NULL_POINTER;
  char name[256] = {};
  if (!pvNameService_ || pvNameService_->getName(name, sizeof name, address, 0, 1) < 0)
    return RecipeCode::ERR_PV_ADDRESS_UNNAMED;
  provider_.addParameter(new PvNamedParameter(name, category ? category : ""));
  return 0;
}

// ---- factory ----

StdParameterFactory::StdParameterFactory(const WeakServiceRef<IPVNameService>& ref) : ServiceBase(SERVICE_NAME) {
  IComService* com = kestCom::tryGet();
  // The reference passed in is used only when the framework's service is absent or refuses the
  // watch with a negative status.
  if (com == nullptr || com->watch("kest.Com.PVName", KV::kServiceKind, &pvNameService_) < 0)
    pvNameService_.assign(ref.lock().get());
}

// Registers the provider before the service, because the service keeps a reference to it. Each
// failure undoes what was done before and returns null, as does a missing name service.
IParameterService* StdParameterFactory::createService(IRegistry& registry, IParameterChangeListener& listener,
                                                      const char* category) {
  Tavik::Pointer<IPVNameService> names = pvNameService_.lock();
  if (!names) return nullptr;
  auto* provider = new StdParameterProviderService(listener, category);
  if (registry.registerService(Tavik::Pointer<IService>(provider), this) < 0) {
    provider->remove();
    return nullptr;
  }
  auto* service = new StdParameterService(names, *provider);
  if (registry.registerService(Tavik::Pointer<IService>(service), this) < 0) {
    // The provider is already in the registry here, so it is removed only if the registry has let
    // go of it.
    if (registry.unregisterService(Tavik::Pointer<IService>(provider)) >= 0) provider->remove();
    service->remove();
    return nullptr;
  }
  return service;
}

}  // namespace KsRecipe
}  // namespace kest
