// A ticket lock of an axis (its list, cyclic-data, send or receive lock) brought round its
// 8-bit tickets, for the tests of the probe blocks that must not release, once they have
// left a state, a lock that they no longer hold.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>

// Takes and gives back the lock through `take` and `give` until it answers `ticket`, and
// keeps it then (*held = ticket): another holder now has the lock under the block's old
// ticket.
template <class Take, class Give>
inline void holdAtTicket(Take take, Give give, uint8_t ticket, uint8_t* held) {
  for (int t = 0; t < 256; ++t) {
    ASSERT_EQ(take(held), 1) << t;
    if (*held == ticket) return;
    ASSERT_EQ(give(*held), 1) << t;
  }
  FAIL() << "the lock never answered ticket " << int(ticket);
}
