// Recipe paths and the four file operations, each one call of its file block.
#include "kest/KsRecipe/Filesystem.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"
#include "kest/file/FileCall.hpp"
#include "zr/file.h"

namespace kest {
namespace Filesystem {

using FileCall::addr;

Path Path::appendExtension(const char* extension) const {
  const char* e = extension ? extension : "";
  while (*e == '.') ++e;
  return Path(text_ + "." + e);
}

namespace {
// One call with enable set; a busy answer is taken as it is.
UINT fileInfo(const Device& device, const Path& path, fiFILE_INFO& info) {
  FileInfo_typ call{};
  call.enable = 1;
  call.pDevice = addr(device.c_str());
  call.pName = addr(path.c_str());
  call.pInfo = addr(&info);
  FileInfo(&call);
  return call.status;
}
}  // namespace

bool exists(const Device& device, const Path& path) {
  fiFILE_INFO info{};
  return fileInfo(device, path, info) == 0;
}

Status probe(const Device& device, const Path& path) {
  fiFILE_INFO info{};
  const UINT status = fileInfo(device, path, info);
  if (status == 0) return 1;
  if (status == FILE_ERR_FILE_NOT_FOUND) return 0;
  return FileCall::toStatus(status);
}

UDINT fileSize(const Device& device, const Path& path) {
  if (path.isDirectory()) return 0;
  fiFILE_INFO info{};
  return fileInfo(device, path, info) == 0 ? info.size : 0;
}

Status remove(const Device& device, const Path& path) {
  if (path.isDirectory()) return KsRecipe::RecipeCode::ERR_PATH_IS_DIRECTORY;
  FileDelete_typ call{};
  call.enable = 1;
  call.pDevice = addr(device.c_str());
  call.pName = addr(path.c_str());
  FileDelete(&call);
  return FileCall::toStatus(call.status);
}

Status rename(const Device& device, const Path& from, const Path& to) {
  if (from.isDirectory() || to.isDirectory()) return KsRecipe::RecipeCode::ERR_PATH_IS_DIRECTORY;
  FileRename_typ call{};
  call.enable = 1;
  call.pDevice = addr(device.c_str());
  call.pName = addr(from.c_str());
  call.pNewName = addr(to.c_str());
  FileRename(&call);
  return FileCall::toStatus(call.status);
}

}  // namespace Filesystem
}  // namespace kest
