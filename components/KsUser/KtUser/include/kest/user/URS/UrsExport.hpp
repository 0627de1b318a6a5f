// The export of the user database: the roles and users of the controller's user store,
// with their store properties, role assignments and user-management configuration
// entries, written as one document of the XML data service and saved to a file on a
// device. The document:
//   "Format" {"Type" "KsWarden", "Version" "1.00", "Check"}
//   "Roles" { "Role" {"ID", "URS" {"Property" {"ID", "Value"}...},
//                     ["kest" {"Level", "Admin", "Right" {"ID", "Value"}...}], "Check"}... }
//   "Users" { "User" {"ID", "URS" {...}, "Roles" {"Role" {"ID"}...},
//                     ["kest" {"Name", "Unit", "Language", "AdditionalData" {"Key", "Value"}...}],
//                     "Check"}... }
// Every "Check" is the check value (XmlHash.hpp) of its group as it stands before the
// "Check" is added. Runs as a job of the communication service's background context.
#pragma once
#include "kest/Status.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/user/URS/UserFunction.hpp"
#include "zr/xml.h"

namespace kest {
namespace User {

class UrsExport : public UserFunction {
 public:
  explicit UrsExport(const Tavik::Pointer<IDataService>& data) : data_(data) {}
  ~UrsExport() override;
  // 0 without a data service (nothing written), else the result of exportData_.
  int32_t execute() override;
  // 0, or 0xC092601E when the document cannot be made or saved (logged as 0xC092701E
  // with the save status, the file name and the device name).
  Status exportData_();

 private:
  Tavik::Pointer<IDataService> data_;
};

}  // namespace User
}  // namespace kest
