// The platform's C entries to the communication service: the root registry through
// which a library finds "kest.Com", and the handle word of the communication service
// that function-block glue turns into an IComService (0 while "kest.Com" is absent).
#pragma once
#include <cstdint>
#include "kest/platform/IRegistry.hpp"
#include "zr/types.h"

// The root registry "kest.Com.Main" (never null; uncounted).
extern "C" ZR_API kest::IRegistry* GetServiceRegistry(void);
// The address of the communication service as a word, or 0 while it is absent.
extern "C" ZR_API uint32_t KsComHandle(void);
// The object that `word` names, acquired once (the caller releases it), when the word
// is a live registry, a registered service or a platform service; else null. Checks
// and acquires in one step, so a registry that goes away concurrently is either
// refused or kept alive by the count. This is the one check of a word that a library
// makes, so it is a call of the controller's side; the simulation's own look without
// acquiring is zr_com_is_live_object (zr/sim/com.h), for tests.
extern "C" ZR_API KV::IAbstractService* zr_com_acquire_live_object(uint32_t word);
