// The faceplate of the history block KsVigilHistory: its request handler (which the
// history's adapter returns as its web handler), its description writer ("FBinit") and
// its value writer ("FBcyclic").
#pragma once
#include <cstdint>
#include "kest/platform/IDataWriter.hpp"
#include "kest/platform/IFaceplateService.hpp"

namespace ksvigil {

void webServiceFBKsVigilHistory(kest::IDataReader* request, kest::IDataWriter& answer, kest::IDataReader& query,
                                uint32_t instance);
void webServiceFBinitKsVigilHistory(kest::IFaceplateService& fp, kest::IDataWriter& w);
void webServiceFBcyclicKsVigilHistory(kest::IFaceplateService& fp, kest::IDataWriter& w, uint32_t instance);

}  // namespace ksvigil
