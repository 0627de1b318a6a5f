// The library's exit callback over its static build: it takes both factories out of
// the communication service on its first call and answers TRUE only once nobody holds
// them any more.
#include <gtest/gtest.h>
#include "KsVigilInternal.hpp"
#include "com_access.hpp"
#include "service/AlarmServices.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

TEST(VigilUnload, WaitsUntilTheFactoriesAreReleased) {
  zr_platform_reset();
  kest::IComService* com = zrtest::com();
  ksvigil::setupLibrary(com, nullptr);
  Tavik::Pointer<kest::IVigilFactory> held = zrtest::findAs<kest::IVigilFactory>("kest.Vigil.Factory");
  ASSERT_TRUE(held);
  ASSERT_TRUE(zrtest::findAs<kest::KsAlarm::ISessionFactory>("kest.Vigil.SessionFactory"));
  EXPECT_FALSE(ksvigil::exitLibrary(com));
  EXPECT_FALSE(zrtest::findAs<kest::IVigilFactory>("kest.Vigil.Factory"));
  EXPECT_FALSE(zrtest::findAs<kest::KsAlarm::ISessionFactory>("kest.Vigil.SessionFactory"));
  EXPECT_FALSE(ksvigil::exitLibrary(com));
  held.reset();
  EXPECT_TRUE(ksvigil::exitLibrary(com));
  EXPECT_TRUE(ksvigil::exitLibrary(com));

  // A load without holders unloads at the first call.
  ksvigil::setupLibrary(com, nullptr);
  EXPECT_TRUE(ksvigil::exitLibrary(com));
  kest::KsAlarm::AlarmSession::setEvents(nullptr);
  zr_platform_reset();
}

}  // namespace
