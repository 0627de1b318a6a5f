// The XML recipe core, its save, load and preview.
#include "kest/KsRecipe/DataModel/DataModelRecipeCore.hpp"
#include "kest/KsRecipe/DataModel/DataModelFormat.hpp"
#include "kest/KsRecipe/HeaderParameter.hpp"
#include "kest/KsRecipe/RecipeFileJobs.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"
#include "kest/Service.hpp"

namespace kest {
namespace KsRecipe {

namespace {

constexpr int32_t ERR_FINAL_CHECK = statusWord(0xC09008B2u);

// A new document of "kest.Com.XML" without its init; logs what is missing.
Tavik::Pointer<IData> createDocument(StatusListener* listener, bool* serviceMissing) {
  Tavik::Pointer<IData> document;
  IComService* com = kestCom::tryGet();
  Tavik::Pointer<KV::IAbstractService> found;
  if (com != nullptr) com->findService(found, "kest.Com.XML", KV::kServiceKind);
  *serviceMissing = !found || !found->hasInterface(IDataService::id_);
  if (*serviceMissing) {
    if (listener) {
      Log::EventRef e = listener->event(statusWord(0xC09003E9u));
      if (e) {
        e->attach("kest.Com.XML");
        e.send();
      }
    }
    return document;
  }
  static_cast<IDataService*>(found.get())->create(document, nullptr);
  if (!document && listener) listener->event(RecipeCode::ERR_NO_DOCUMENT).send();
  return document;
}

// The document from the recipe file's plain text (the document's text ends at the zero
// padding of an encrypted file).
Status loadDocument(IData& document, const std::string& text) {
  return document.loadText(text.data(), static_cast<unsigned long>(text.size()));
}

}  // namespace

DataModelRecipeCore::DataModelRecipeCore(IRegistry* registry, IRegistry* parentRegistry, IRecipeInfo& info,
                                         const char* device)
    : RecipeCore(registry, parentRegistry, info, device) {}

void DataModelRecipeCore::onRegistration(const Tavik::Pointer<IRegistry>& registry) {
  configureCore<RecipeConfiguration>(*this, alarms_, registry, XML_CONFIG_SECTION);
  RecipeCore::onRegistration(registry);
}

WriteProcessBase* DataModelRecipeCore::createWrite(IAsyncResult* result, const char* fileName) {
  return new DataModelWriteProcess(*this, *result, *registry_, *parentRegistry_, device_, fileName, info_, alarms_);
}

ReadProcessBase* DataModelRecipeCore::createRead(IAsyncResult* result, const char* fileName, ReadScope::Enum scope) {
  return new DataModelReadProcess(*this, scope, *result, *registry_, *parentRegistry_, device_, fileName, info_,
                                  alarms_);
}

PreviewProcessBase* DataModelRecipeCore::createPreview(IAsyncResult*, const char* fileName, HeaderInfo& header) {
  return new DataModelPreviewProcess(*registry_, header, fileName, fileDevice());
}

// ---- save ----

Status DataModelWriteProcess::executeAsync() {
  RecipeConfiguration config;
  readConfiguration(XML_CONFIG_SECTION, config);
  Tavik::Pointer<IData> document = tryCreateNewDataModel();
  if (!document) {
    alarms_.saveFailed.setDiscrete();
    return RecipeCode::ERR_SAVE_DATA;
  }
  const Filesystem::Path path = normalizeFilename(fileName_, device_, "xml", config);
  if (publicKey(config)) return fail_(Code::ERR_CONFIG_INVALID, path.str());
  StorageContext context(fileName_.c_str(), category_.c_str(), writeHeader_);
  WriterQuery query(context, listener_, document->writer());
  queryAllParameters(query, QueryScope::AllParameters, header_);

  RecipeFileWriter file(*this, config, device_, path);
  Status s = file.open();
  if (!s.failed()) {
    s = document->save(file.stream());
    if (s.failed()) file.abandon();  // the old pair stays
    else s = file.finish();
  }
  if (s.failed()) {
    const Status check = document->finalCheck();
    if (check.failed()) listener_.event(check, ERR_FINAL_CHECK).send();
    return fail_(s, path.str());
  }
  core_.notifySave(path.str(), device_);
  info_.setFileSize(static_cast<UDINT>(file.size()));
  const Status check = document->finalCheck();
  if (check.failed()) listener_.event(check, ERR_FINAL_CHECK).send();

  return outcome_(query.offered, query.written, listener_.keptStatus);
}

// ---- load ----

Status DataModelReadProcess::executeAsync() {
  RecipeConfiguration config;
  readConfiguration(XML_CONFIG_SECTION, config);
  bool serviceMissing = false;
  Tavik::Pointer<IData> document = createDocument(&listener_, &serviceMissing);
  if (serviceMissing) return RecipeCode::ERR_LOAD_DATA;
  if (!document) {
    alarms_.loadFailed.setDiscrete();
    return RecipeCode::ERR_LOAD_DATA;
  }
  const Filesystem::Path path = normalizeFilename(fileName_, device_, "xml", config);
  if (publicKey(config)) return fail_(Code::ERR_CONFIG_INVALID, path.str());

  core_.notifyStartLoad(path.str(), device_);
  std::string bytes;
  unsigned long size = 0;
  Status s = readRecipeFile(device_, path, bytes, &size);
  if (!s.failed() && config.signature) s = verifySignature(*this, config, bytes, path, device_);
  if (!s.failed()) s = loadDocument(*document, plainText(bytes, config));
  if (s.failed()) {
    const Status result = fail_(s, path.str());
    core_.notifyEndLoad(path.str(), device_);
    return result;
  }
  info_.setFileSize(static_cast<UDINT>(size));
  info_.setLastLoadedRecipe(path.c_str());

  StagedValueStore staged;
  StorageContext context(fileName_.c_str(), category_.c_str(), false);
  context.store = &staged;
  RecipeValidator validator(listener_);
  ReaderQuery query(context, listener_, document->cursor(&validator));
  {
    ReportBound bound(listener_, path.c_str());
    queryAllParameters(query, scope_ == ReadScope::WholeRecipe ? QueryScope::AllParameters : QueryScope::HeaderOnly,
                       header_);
  }
  core_.notifyEndLoad(path.str(), device_);
  const Status check = document->finalCheck();
  if (check.failed()) listener_.event(check, ERR_FINAL_CHECK).send();

  return outcome_(query.offered, query.found, staged);
}

// ---- preview ----

DataModelPreviewProcess::DataModelPreviewProcess(IRegistry& registry, HeaderInfo& header, std::string path,
                                                 std::string device)
    : PreviewProcessBase(registry, header), path_(std::move(path)), device_(std::move(device)) {}

Status DataModelPreviewProcess::executeIdle() {
  RecipeConfiguration config;
  readRecipeConfiguration(*registry_, XML_CONFIG_SECTION, config);
  if (publicKey(config)) return RecipeCode::ERR_LOAD_DATA;
  std::string bytes;
  const Status read = readRecipeFile(device_, path_, bytes, nullptr);
  if (read.failed()) return read;
  bool serviceMissing = false;
  Tavik::Pointer<IData> document = createDocument(nullptr, &serviceMissing);
  if (!document) return 0;
  const Status loaded = loadDocument(*document, plainText(bytes, config));
  if (loaded.failed()) return loaded;
  StorageContext context("", "", true);
  VoidStatusListener quiet;
  ReaderQuery query(context, quiet, document->cursor(nullptr));
  HeaderParameter header(header_);
  query.nextParameter(&header);
  document->finalCheck();
  return 0;
}

}  // namespace KsRecipe
}  // namespace kest
