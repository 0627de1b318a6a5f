// The cyclic data of a task class (task/taskclass.cpp): zr_taskclass_step calls the pair
// before the class's tasks are woken (inputs) and once they all wait again (outputs). The
// drive network library (plk/) sets it.
#pragma once
#include "zr/types.h"
typedef void (*zr_taskclass_io_fn)(USINT taskclass);
void zr_taskclass_set_io(zr_taskclass_io_fn inputs, zr_taskclass_io_fn outputs);
