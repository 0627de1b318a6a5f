// The faceplate request handlers of the library's seven blocks (the dispatchers that
// the adapters' webHandler answer) and, for tests and benchmarks, the two reply
// functions of each. Faceplate.cpp and FaceplateTypes.cpp describe every block and
// every type once, as tables over the instance layout of KsWarden.h.
#pragma once
#include <cstdint>
#include "kest/platform/IDataWriter.hpp"
#include "kest/platform/IFaceplateService.hpp"

namespace kest {

#define KSWARDEN_FACEPLATE_DECLARE(Block)                                                                    \
  void webServiceFB##Block(IDataReader* request, IDataWriter& answer, IDataReader& query, uint32_t argument); \
  void webServiceFBinit##Block(const Tavik::Pointer<IFaceplateService>& faceplate, IDataWriter& answer);      \
  void webServiceFBcyclic##Block(const Tavik::Pointer<IFaceplateService>& faceplate, IDataWriter& answer,     \
                                 uint32_t argument);

KSWARDEN_FACEPLATE_DECLARE(KsWardenLogin)
KSWARDEN_FACEPLATE_DECLARE(KsWardenLoginUI)
KSWARDEN_FACEPLATE_DECLARE(KsWardenManagerUI)
KSWARDEN_FACEPLATE_DECLARE(KsWardenSignature)
KSWARDEN_FACEPLATE_DECLARE(KsWardenSignatureUI)
KSWARDEN_FACEPLATE_DECLARE(KsWardenConfig)
KSWARDEN_FACEPLATE_DECLARE(KsWardenLoginConfig)

#undef KSWARDEN_FACEPLATE_DECLARE

}  // namespace kest
