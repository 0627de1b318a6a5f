// The axis's 8-bit ticket brought round by another block's commands, for the tests of
// the blocks that must not take a ticket that went round for their own.
#pragma once
#include <gtest/gtest.h>
#include "../core/mc_channel_rig.hpp"
#include "orv10/mc/mc_move.h"

// 255 velocity moves of one MC_MoveVelocity on the rig's axis 0, each taking the axis
// (its list accepted at once) and letting its Execute fall: with the command before them,
// the axis's ticket has gone round once.
inline void velocityMovesRound(mctest::ChannelRig& rig) {
  MC_MoveVelocity_typ m{};
  m.Axis = rig.ax(0);
  m.Velocity = 6.0f;
  m.Acceleration = m.Deceleration = 100.0f;
  for (int k = 0; k < 255; ++k) {
    m.Execute = 1;
    MC_MoveVelocity(&m);
    rig.accept();
    MC_MoveVelocity(&m);
    ASSERT_EQ(rig.obj(0)->activeTicket, m.ticket) << k;
    m.Execute = 0;
    MC_MoveVelocity(&m);
  }
}
