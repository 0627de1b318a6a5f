// The parts of the configuration blocks that do not depend on the block type: the
// factory's registry steps, the read and write jobs, the default read and write
// through the process-variable configuration service, and the recycler.
#include "kest/ComponentConfig.hpp"
#include "kest/ComLookup.hpp"
#include "kest/ComponentActivation.hpp"
#include "kest/ComponentJobs.hpp"
#include "kest/Config.hpp"
#include "kest/EventArgs.hpp"

namespace kest {
namespace Internal {

namespace {

// The configuration service could not open the section.
constexpr int32_t kSectionMissing = statusWord(0xC09005F0u);

void logConfig(int32_t status, const char* text) { sendWith(Log::event(status, SOURCE_CONFIG), text); }

void logConfigOrigin(int32_t origin, int32_t status, const char* arg1 = nullptr, const char* arg2 = nullptr) {
  sendWith(Log::event(origin, status, SOURCE_CONFIG), arg1, arg2);
}

// The process-variable name in a registry name: ':' becomes '_'.
struct NormalizeURL {
  char operator()(char c) const { return c == ':' ? '_' : c; }
};

}  // namespace

void findFactoryServices(Tavik::Pointer<IRegistryFactory>& factory, Tavik::Pointer<IPVNameService>& names) {
  factory = findComService<IRegistryFactory>("kest.Com.Factory");
  names = findComService<IPVNameService>("kest.Com.PVName");
}

Status postConfigurationFactory(IFunction* factory) { return postOwnedJob(factory, nullptr, false); }

bool postConfigurationRecycler(IFunction* recycler, IAsyncResult* token) {
  IComService* com = kestCom::get();
  return com != nullptr && com->post(recycler, token, 0, 0) >= 0;
}

Status createConfigurationRegistry(IRegistryFactory* factory, IPVNameService* names, const KsComIdentType* link,
                                   bool hasLink, uintptr_t configuration, Tavik::Pointer<IRegistry>& registry,
                                   std::string& name) {
  if (factory == nullptr) {
    logConfig(Code::SERVICE_NOT_FOUND, "kest.Com.Factory");
    return Code::ERR_ACTIVATION;
  }
  if (names == nullptr) {
    logConfig(Code::SERVICE_NOT_FOUND, "kest.Com.PVName");
    return Code::ERR_ACTIVATION;
  }
  Tavik::Pointer<IRegistry> linked;
  if (hasLink) {
    const Status status = registryOfLink(link, linked);
    if (status < 0) return status;
  } else {
    linked = findComRegistry("kest.Com.Main");
    if (!linked) {
      logConfig(Code::SERVICE_NOT_FOUND, "kest.Com.Main");
      return Code::ERR_ACTIVATION;
    }
  }
  if (configuration == 0) return Code::ERR_CONFIG_NULL;

  char pvName[128] = {};
  const int32_t result = names->getName(pvName, sizeof pvName, static_cast<uint32_t>(configuration), 0, 1);
  if (result < 0) {
    logConfigOrigin(result, Code::PV_NAME_NOT_FOUND);
    return Code::ERR_CONFIG_NO_PV;
  }
  name = nameOf(linked.get());
  name += '_';
  name += pvName;
  for (char& c : name) c = NormalizeURL()(c);

  factory->find(registry, name.c_str());
  bool created = false;
  if (!registry) {
    factory->create(registry, name.c_str(), 0);
    created = static_cast<bool>(registry);
  }
  if (!registry) {
    logConfig(Code::REGISTRY_CREATE, name.c_str());
    return Code::ERR_ACTIVATION;
  }
  const int32_t reg = linked->registerService(Tavik::Pointer<IService>(registry.get()), nullptr);
  if (reg < 0) {
    logConfigOrigin(reg, Code::REGISTER_FAILED, name.c_str(), nameOf(linked.get()));
    // Only a registry made here is handed back and removed: one that was found may be
    // the registry of another block on the same variable, still in use.
    if (created) {
      factory->takeBack(registry);
      registry->remove();
    }
    registry.reset();
    return Code::ERR_ACTIVATION;
  }
  return 0;
}

Status registryOfLink(const KsComIdentType* link, Tavik::Pointer<IRegistry>& registry) {
  KsLinkPolicies::ImmutableLink policy(nullptr);
  const Status status = policy.check(link);
  if (status < 0) return status;
  registry = serviceCast<IRegistry>(link->Internal[0]);
  if (!registry) return Code::ERR_KSLINK_CORRUPT;
  return 0;
}

void dropConfigurationRegistry(IRegistry* registry) {
  if (registry == nullptr) return;
  Tavik::Pointer<IRegistry> keep(registry);
  Tavik::Pointer<IRegistry> parent;
  registry->parent(parent);
  if (parent) parent->unregisterService(Tavik::Pointer<IService>(registry));
  registry->remove();
}

void connectFaceplate(const char* name, FaceplateHandler handler, uintptr_t argument) {
  if (handler == nullptr) return;
  Tavik::Pointer<IFaceplateService> faceplate = findComService<IFaceplateService>("kest.Faceplate");
  if (!faceplate) return;
  const int32_t result = faceplate->connect(name, handler, static_cast<uint32_t>(argument));
  if (result < 0) logConfigOrigin(result, Code::FACEPLATE_CONNECT);
}

Status readThroughPvConfig(IConfigReader& reader, uintptr_t configuration, const char* typeName) {
  Tavik::Pointer<IPVConfigService> service = findComService<IPVConfigService>("kest.Com.PvConfig");
  if (!service) {
    logConfig(Code::SERVICE_NOT_FOUND, "kest.Com.PvConfig");
    return Code::ERR_CONFIG_LOAD;
  }
  const uint32_t length = static_cast<uint32_t>(std::strlen(typeName));
  const int32_t result = service->read(&reader, static_cast<uint32_t>(configuration), typeName, length);
  if (result >= 0) return 0;
  switch (static_cast<uint32_t>(result)) {
    case ZR_PVCONFIG_ERR_NO_VARIABLE: return Code::ERR_CONFIG_NULL;
    case ZR_PVCONFIG_ERR_NOT_PV: return Code::ERR_CONFIG_NO_PV;
    case ZR_PVCONFIG_WRN_READ: return Code::WRN_CONFIG_LOAD;
    default: return Code::ERR_CONFIG_LOAD;
  }
}

Status writeThroughPvConfig(IConfigAccessor& accessor, uintptr_t configuration, const char* typeName) {
  Tavik::Pointer<IPVConfigService> service = findComService<IPVConfigService>("kest.Com.PvConfig");
  if (!service) {
    logConfig(Code::SERVICE_NOT_FOUND, "kest.Com.PvConfig");
    return Code::ERR_CONFIG_SAVE;
  }
  const uint32_t length = static_cast<uint32_t>(std::strlen(typeName));
  const int32_t result = service->write(&accessor, static_cast<uint32_t>(configuration), typeName, length);
  if (result >= 0) return 0;
  switch (static_cast<uint32_t>(result)) {
    case ZR_PVCONFIG_ERR_NO_VARIABLE: return Code::ERR_CONFIG_NULL;
    case ZR_PVCONFIG_ERR_NOT_PV: return Code::ERR_CONFIG_NO_PV;
    default: return Code::ERR_CONFIG_SAVE;
  }
}

Status ComponentConfigurationBase::startRead(IAsyncResult* result, const char* configName) {
  const char* section = sectionName();
  if (section == nullptr || *section == '\0') return Code::ERR_CONFIG_LOAD;
  // A refused job would leave the command running for ever: it fails instead.
  auto* job = new ReadConfiguration(this, configName, section);
  return postOwnedJob(job, result, true) < 0 ? Code::ERR_CONFIG_LOAD : 0;
}

Status ComponentConfigurationBase::startWrite(IAsyncResult* result, const char* configName) {
  const char* section = sectionName();
  if (section == nullptr || *section == '\0') return Code::ERR_CONFIG_SAVE;
  auto* job = new WriteConfiguration(this, configName, section);
  return postOwnedJob(job, result, true) < 0 ? Code::ERR_CONFIG_SAVE : 0;
}

int32_t ConfigurationJob::notOpened(Status status, int32_t failure) const {
  if (status == kSectionMissing) {
    logConfig(kSectionMissing, configName_.c_str());
  } else {
    logConfigOrigin(status, failure, configName_.c_str());
  }
  return failure;
}

int32_t ReadConfiguration::execute() {
  ConfigReader reader(configName_.c_str(), sectionName_.c_str());
  const Status status = reader.status();
  if (status >= 0 && reader.reader() != nullptr) return rw_->read(*reader.reader());
  return notOpened(status, Code::ERR_CONFIG_LOAD);
}

int32_t WriteConfiguration::execute() {
  ConfigWriter writer(configName_.c_str(), sectionName_.c_str(), nullptr);
  const Status status = writer.status();
  if (status >= 0 && writer.accessor() != nullptr) {
    const Status written = rw_->write(*writer.accessor());
    return written < 0 ? static_cast<int32_t>(written) : 0;
  }
  return notOpened(status, Code::ERR_CONFIG_SAVE);
}

int32_t ConfigurationRecycler::execute() {
  if (!faceplateRemoved_) {
    if (hasWebHandler_) disconnectFaceplate(name_.c_str(), registry_);
    faceplateRemoved_ = true;
  }
  if (registry_ == nullptr) return 0;
  // Hold the registry while it is taken out: its parent may let it go on unregistering.
  Tavik::Pointer<IRegistry> registry(registry_);
  if (registry->remove() != 0) return Code::JOB_PENDING;
  Tavik::Pointer<IRegistry> parent;
  registry->parent(parent);
  if (!parent) return 0;
  const int32_t result = parent->unregisterService(Tavik::Pointer<IService>(registry.get()));
  if (result < 0) {
    sendWith(Log::event(result, Code::UNREGISTER_FAILED, Tavik::Pointer<IRegistry>(registry_)), nameOf(registry_),
             nameOf(parent.get()));
  }
  return 0;
}

}  // namespace Internal
}  // namespace kest
