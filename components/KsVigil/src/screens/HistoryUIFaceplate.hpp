// The faceplate of the history screen block KsVigilHistoryUI: its request handler (the
// adapter's web handler), its description writer ("FBinit") and its value writer
// ("FBcyclic"), which writes every array element by element and WSTRING fields as UTF-8.
#pragma once
#include <cstdint>
#include "kest/platform/IDataWriter.hpp"
#include "kest/platform/IFaceplateService.hpp"

namespace ksvigil {

void webServiceFBKsVigilHistoryUI(kest::IDataReader* request, kest::IDataWriter& answer, kest::IDataReader& query,
                                  uint32_t instance);
void webServiceFBinitKsVigilHistoryUI(kest::IFaceplateService& fp, kest::IDataWriter& w);
void webServiceFBcyclicKsVigilHistoryUI(kest::IFaceplateService& fp, kest::IDataWriter& w, uint32_t instance);

}  // namespace ksvigil
