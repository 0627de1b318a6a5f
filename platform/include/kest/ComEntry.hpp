// The platform's C entries to the communication service: the root registry through
// which a library finds "kest.Com", and the handle word of the communication service
// that function-block glue turns into an IComService (0 while "kest.Com" is absent).
#pragma once
#include <cstdint>
#include "kest/IRegistry.hpp"
#include "zr/types.h"

// The root registry "kest.Com.Main" (never null; uncounted).
extern "C" ZR_API kest::IRegistry* GetServiceRegistry(void);
// The address of the communication service as a word, or 0 while it is absent.
extern "C" ZR_API uint32_t KsComHandle(void);
