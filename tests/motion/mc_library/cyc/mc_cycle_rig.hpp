// The cycle-driven waits shared by the cycle scenarios: a condition awaited cycle by cycle
// and an axis powered on or off with MC_Power, each stepping with the scenario's own
// cycle (the NC cycle alone, or the NC cycle and the test's drive answer), and the
// cyclic torque read awaited the same way.
#pragma once
#include "orv10/mc/mc_admin.h"

namespace mctest {

// Steps until `done` holds, at most `cycles` times: whether it holds.
template <class Done, class Step>
bool untilCycled(Done done, Step step, int cycles) {
  for (int i = 0; i < cycles && !done(); ++i) step();
  return done();
}

// MC_Power with Enable `enable` called once per step until the axis is on (Status), off
// (idle, not Busy), in error, or `max` steps have passed.
template <class Step>
void powerCycled(MC_Power_typ& p, ORV10AXIS_typ* axis, bool enable, Step step, int max) {
  p.Axis = axis;
  p.Enable = enable;
  for (int i = 0; i < max; ++i) {
    MC_Power(&p);
    if (p.Error) return;
    if (enable ? p.Status : (!p.Busy && p.state == 0)) return;
    step();
  }
}

// MC_ReadActualTorque with Enable TRUE called once per step until Valid or Error, at most
// `max` calls.
template <class Step>
void readTorqueCycled(MC_ReadActualTorque_typ& t, ORV10AXIS_typ* axis, Step step, int max) {
  t.Axis = axis;
  t.Enable = 1;
  for (int calls = 0; calls < max && !t.Valid && !t.Error; ++calls) {
    MC_ReadActualTorque(&t);
    if (t.Valid || t.Error) break;
    step();
  }
}

}  // namespace mctest
