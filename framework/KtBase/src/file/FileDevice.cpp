// File devices: validity check, linking and unlinking, folder creation and removal.
#include "kest/file/FileDevice.hpp"
#include "kest/file/FileCall.hpp"

namespace kest {

using FileCall::addr;
using FileCall::poll;
using FileCall::toStatus;

FileDevice::FileDevice(const char* deviceName) : name_(deviceName ? deviceName : "") {}

bool FileDevice::checkValid() {
  DirInfo_typ di{};
  di.pDevice = addr(name_.c_str());
  di.pPath = 0;
  return poll(&DirInfo, di) == 0;
}

Status FileDevice::link(const char* parameter) {
  DevLink_typ dl{};
  dl.pDevice = addr(name_.c_str());
  dl.pParam = addr(parameter);
  const UINT e = poll(&DevLink, dl);
  if (e == 0) handle_ = dl.handle;
  return toStatus(e);
}

Status FileDevice::unlink() {
  if (!handle_) return 0;
  DevUnlink_typ du{};
  du.handle = handle_;
  const UINT e = poll(&DevUnlink, du);
  if (e == 0) handle_ = 0;
  return toStatus(e);
}

Status FileDevice::createFolder(const char* folder) {
  DirCreate_typ dc{};
  dc.pDevice = addr(name_.c_str());
  dc.pName = addr(folder);
  const UINT e = poll(&DirCreate, dc);
  return toStatus(e == FILE_ERR_DIR_EXISTS ? 0 : e);
}

Status FileDevice::removeFolder(const char* folder) {
  DirDeleteEx_typ dd{};
  dd.pDevice = addr(name_.c_str());
  dd.pName = addr(folder);
  const UINT e = poll(&DirDeleteEx, dd);
  return toStatus(e == FILE_ERR_DIR_NOT_FOUND ? 0 : e);
}

}  // namespace kest
