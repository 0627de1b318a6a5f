// What the recipe library's sources share: the communication service as the blocks
// ask for it, and the faceplate handlers that the adapters name.
#pragma once
#include <cstdint>
#include "kest/platform/IComService.hpp"
#include "kest/platform/IDataWriter.hpp"

namespace ksrecipe {

// Asked of the platform at every call: "kest.Com" missing now may be there later.
kest::IComService* getCom();

void webServiceFBKsRecipeXml(kest::IDataReader* request, kest::IDataWriter& answer, kest::IDataReader& query,
                             uint32_t argument);
void webServiceFBKsRecipeCsv(kest::IDataReader* request, kest::IDataWriter& answer, kest::IDataReader& query,
                             uint32_t argument);
void webServiceFBKsRecipeRegPar(kest::IDataReader* request, kest::IDataWriter& answer, kest::IDataReader& query,
                                uint32_t argument);
void webServiceFBKsRecipeRegParSync(kest::IDataReader* request, kest::IDataWriter& answer, kest::IDataReader& query,
                                    uint32_t argument);
void webServiceFBKsRecipeUI(kest::IDataReader* request, kest::IDataWriter& answer, kest::IDataReader& query,
                            uint32_t argument);

}  // namespace ksrecipe
