// The CSV recipe core, its save, load and preview.
#include "kest/KsRecipe/Csv/CsvRecipeCore.hpp"
#include <memory>
#include "kest/KsRecipe/Csv/CsvRecipeFile.hpp"
#include "kest/KsRecipe/Csv/CsvWriter.hpp"
#include "kest/KsRecipe/HeaderParameter.hpp"
#include "kest/KsRecipe/RecipeFileJobs.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"
#include "kest/storage/MemoryStream.hpp"

namespace kest {
namespace KsRecipe {

// ---- core ----

CsvRecipeCore::CsvRecipeCore(IRegistry* registry, IRegistry* parentRegistry, IRecipeInfo& info, const char* device)
    : RecipeCore(registry, parentRegistry, info, device) {}

void CsvRecipeCore::onRegistration(const Tavik::Pointer<IRegistry>& registry) {
  configureCore<CsvConfiguration>(*this, alarms_, registry, CSV_CONFIG_SECTION);
  RecipeCore::onRegistration(registry);
}

WriteProcessBase* CsvRecipeCore::createWrite(IAsyncResult* result, const char* fileName) {
  return new CsvWriteProcess(*this, *result, *registry_, *parentRegistry_, device_, fileName, info_, alarms_);
}

ReadProcessBase* CsvRecipeCore::createRead(IAsyncResult* result, const char* fileName, ReadScope::Enum scope) {
  return new CsvReadProcess(*this, scope, *result, *registry_, *parentRegistry_, device_, fileName, info_, alarms_);
}

PreviewProcessBase* CsvRecipeCore::createPreview(IAsyncResult*, const char* fileName, HeaderInfo& header) {
  return new CsvPreviewProcess(*registry_, header, fileName, fileDevice());
}

// ---- save ----

Status CsvWriteProcess::executeAsync() {
  CsvConfiguration config;
  readConfiguration(CSV_CONFIG_SECTION, config);
  const Filesystem::Path path = normalizeFilename(fileName_, device_, "csv", config);
  if (publicKey(config)) return fail_(Code::ERR_CONFIG_INVALID, path.str());

  RecipeFileWriter file(*this, config, device_, path);
  Status s = file.open();
  if (s.failed()) return fail_(s, path.str());
  uint32_t offered = 0, written = 0;
  {
    CsvWriterOptions options;
    options.columnSeparator = config.columnSeparator;
    options.decimalMark = config.decimalMark;
    CsvWriter writer(file.stream(), options);
    StorageContext context(fileName_.c_str(), category_.c_str(), writeHeader_);
    CsvWriteQuery query(context, listener_, writer);
    queryAllParameters(query, QueryScope::AllParameters, header_);
    writer.flush();
    offered = query.offered;
    written = query.written;
  }
  s = file.finish();
  if (s.failed()) return fail_(s, path.str());
  core_.notifySave(path.str(), device_);  // file and signature are in place
  info_.setFileSize(static_cast<UDINT>(file.size()));

  return outcome_(offered, written, 0);
}

// ---- load ----

namespace {

void parseRecipe(const std::string& bytes, const CsvConfiguration& config, ICsvValidationListener* listener,
                 CsvTable& table) {
  const std::string text = plainText(bytes, config);
  Storage::InStreamMemory memory(text.data(), text.size());
  CsvReaderOptions options;
  options.columnSeparator = config.columnSeparator;
  options.decimalMark = config.decimalMark;
  options.listener = listener;
  CsvReader reader(memory, options);
  table.load(reader, text.size());
}

}  // namespace

Status CsvReadProcess::executeAsync() {
  CsvConfiguration config;
  readConfiguration(CSV_CONFIG_SECTION, config);
  const Filesystem::Path path = normalizeFilename(fileName_, device_, "csv", config);
  if (publicKey(config)) return fail_(Code::ERR_CONFIG_INVALID, path.str());

  core_.notifyStartLoad(path.str(), device_);
  std::string bytes;
  unsigned long size = 0;
  const Status fileStatus = readRecipeFile(device_, path, bytes, &size);
  if (fileStatus == RecipeCode::ERR_LOAD_DATA) {  // too large
    Log::EventRef e = listener_.event(RecipeCode::ERR_LOAD_DATA);
    if (e) {
      e->attach(path.c_str());
      e->attach(device_.c_str());
      e->attach(size);
      e.send();
    }
    alarms_.loadFailed.setDiscrete();
    core_.notifyEndLoad(path.str(), device_);
    return RecipeCode::ERR_LOAD_DATA;
  }
  if (config.signature) {
    const Status checked = fileStatus.failed() ? fileStatus : verifySignature(*this, config, bytes, path, device_);
    if (checked.failed()) {
      const Status result = fail_(checked, path.str());
      core_.notifyEndLoad(path.str(), device_);
      return result;
    }
  }

  ValidationLogger logger(listener_, fileName_.c_str());
  CsvTable table;
  StagedValueStore staged;
  StorageContext context(fileName_.c_str(), category_.c_str(), false);
  context.store = &staged;
  CsvReadQuery query(context, listener_, table, fileStatus);
  {
    ReportBound bound(listener_, path.c_str());
    if (!fileStatus.failed()) parseRecipe(bytes, config, &logger, table);
    queryAllParameters(query, scope_ == ReadScope::WholeRecipe ? QueryScope::AllParameters : QueryScope::HeaderOnly,
                       header_);
  }
  core_.notifyEndLoad(path.str(), device_);
  if (query.status.failed()) return fail_(query.status, path.str());

  info_.setFileSize(static_cast<UDINT>(size));
  info_.setLastLoadedRecipe(path.c_str());
  return outcome_(query.offered, query.found, staged);
}

// ---- preview ----

CsvPreviewProcess::CsvPreviewProcess(IRegistry& registry, HeaderInfo& header, std::string path, std::string device)
    : PreviewProcessBase(registry, header), path_(std::move(path)), device_(std::move(device)) {}

Status CsvPreviewProcess::executeIdle() {
  CsvConfiguration config;
  readRecipeConfiguration(*registry_, CSV_CONFIG_SECTION, config);
  if (publicKey(config)) return RecipeCode::ERR_LOAD_DATA;
  std::string bytes;
  if (readRecipeFile(device_, path_, bytes, nullptr).failed()) return 0;
  CsvTable table;
  parseRecipe(bytes, config, nullptr, table);
  const long row = table.firstRowOf(kHeaderParameterName);
  if (row < 0) return 0;
  StorageContext context("", "", false);
  VoidStatusListener quiet;
  CsvParameterReader reader(table, static_cast<size_t>(row), kHeaderParameterName);
  HeaderParameter(header_).read(context, quiet, &reader);
  return 0;
}

}  // namespace KsRecipe
}  // namespace kest
