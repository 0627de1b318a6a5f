// The faceplate of the core block KsVigilCore: its request handler (which the core's
// adapter returns as its web handler and the framework connects under the component's
// instance name), its description writer ("FBinit") and its value writer ("FBcyclic").
#pragma once
#include <cstdint>
#include "kest/platform/IDataWriter.hpp"
#include "kest/platform/IFaceplateService.hpp"

namespace ksvigil {

void webServiceFBKsVigilCore(kest::IDataReader* request, kest::IDataWriter& answer, kest::IDataReader& query,
                             uint32_t instance);
void webServiceFBinitKsVigilCore(kest::IFaceplateService& fp, kest::IDataWriter& w);
void webServiceFBcyclicKsVigilCore(kest::IFaceplateService& fp, kest::IDataWriter& w, uint32_t instance);

}  // namespace ksvigil
