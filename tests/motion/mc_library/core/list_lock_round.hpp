// An axis's parameter-list lock brought round its 8-bit tickets, for the tests of the
// blocks that must not release, in their error state, a lock that they no longer hold.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include "mc_locks.h"

// Takes and gives back the slave's parameter-list lock 255 times, then takes it once more
// and keeps it: the ticket it answers, *held, is the one it answered 256 takes before.
inline void holdTheListLockAfterItsTicketWentRound(ORV10AXIS_typ* slave, uint8_t* held) {
  for (int k = 0; k < 255; ++k) {
    ASSERT_EQ(lockMcObjParArray(slave, held), 1) << k;
    ASSERT_EQ(unlockMcObjParArray(slave, *held), 1) << k;
  }
  ASSERT_EQ(lockMcObjParArray(slave, held), 1);
}

// Takes and gives back the axis's parameter-list lock until it answers `ticket`, and keeps
// it then (*held = ticket): another holder now has the lock under the block's old ticket.
inline void holdTheListLockAtTicket(ORV10AXIS_typ* axis, uint8_t ticket, uint8_t* held) {
  for (int t = 0; t < 256; ++t) {
    ASSERT_EQ(lockMcObjParArray(axis, held), 1) << t;
    if (*held == ticket) return;
    ASSERT_EQ(unlockMcObjParArray(axis, *held), 1) << t;
  }
  FAIL() << "the lock never answered ticket " << int(ticket);
}
