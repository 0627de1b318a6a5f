// Configuration reader and writer over the platform's configuration service.
#include "kest/Config.hpp"
#include "kest/Service.hpp"

namespace kest {

ConfigReaderWriterBase::ConfigReaderWriterBase(const char* configuration) : name_(configuration) {
  if (IComService* com = kestCom::tryGet()) {
    Tavik::Pointer<KV::IAbstractService> found;
    com->findService(found, "kest.Com.Config", KV::kServiceKind);
    service_ = serviceCast<IConfigService>(found);
  }
}

ConfigReaderWriterBase::~ConfigReaderWriterBase() {
  if (section_ != nullptr && service_) service_->closeSection(section_);
  section_ = nullptr;
}

Status ConfigReaderWriterBase::createConfiguration(const char* type) {
  status_ = service_ ? Status(service_->createConfiguration(name_, type)) : Status(Code::SERVICE_NOT_FOUND);
  return status_;
}

Status ConfigReaderWriterBase::deleteConfiguration() {
  status_ = service_ ? Status(service_->deleteConfiguration(name_)) : Status(Code::SERVICE_NOT_FOUND);
  return status_;
}

Status ConfigReaderWriterBase::createSection(const char* section) {
  status_ = service_ ? Status(service_->createSection(name_, section)) : Status(Code::SERVICE_NOT_FOUND);
  return status_;
}

ConfigReader::ConfigReader(const char* configuration, const char* section) : ConfigReaderWriterBase(configuration) {
  if (!createSection(section).failed()) accessSection(section);
}

ConfigReader::ConfigReader(const char* configuration) : ConfigReaderWriterBase(configuration) {}

Status ConfigReader::accessSection(const char* section) {
  if (section_ != nullptr) return Code::OK;
  if (!service_) return status_ = Code::SERVICE_NOT_FOUND;
  section_ = service_->openForReading(name_, section, 0);
  status_ = section_ != nullptr ? Status(Code::OK) : Status(Code::INVALID_STATE);
  return status_;
}

ConfigWriter::ConfigWriter(const char* configuration, const char* section, const char* type)
    : ConfigReaderWriterBase(configuration) {
  if (type != nullptr && createConfiguration(type).failed()) return;
  if (!createSection(section).failed()) accessSection(section);
}

ConfigWriter::ConfigWriter(const char* configuration) : ConfigReaderWriterBase(configuration) {}

Status ConfigWriter::accessSection(const char* section) {
  if (section_ != nullptr) return Code::OK;
  if (!service_) return status_ = Code::SERVICE_NOT_FOUND;
  section_ = service_->openForWriting(name_, section, 0);
  status_ = section_ != nullptr ? Status(Code::OK) : Status(Code::INVALID_STATE);
  return status_;
}

Status ConfigWriter::save() {
  if (!service_) return Code::SERVICE_NOT_FOUND;
  if (section_ != nullptr) {
    service_->closeSection(section_);
    section_ = nullptr;
  }
  return service_->saveConfiguration(name_);
}

}  // namespace kest
