// The task classes of the NC configuration that carry a device-controller interface. A
// device-controller library refuses a class whose tolerance is not 0, so the runner
// gives these classes tolerance 0 unless the configuration's [tasks] table says
// otherwise (other classes keep their cycle).
//
// The NC configuration is the data module "orv10cfg" (section 2: the manager's task
// class at +6, 0 meaning 1; the tables of the CAN (104 bytes each), POWERLINK (544) and
// device-controller (440) interfaces, each table after 3 spare bytes and its count byte).
// A device-controller interface runs in its record's class (+35, 0: the manager's); a
// first POWERLINK interface named "HXR.<name>" stands for one in the manager's class.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>

namespace zrsim {

// The classes of a configuration section's device-controller interfaces; an empty set
// for a section too short for its tables.
std::set<unsigned> deviceControllerClasses(const uint8_t* section, size_t length);
// The same for the installed module "orv10cfg"; an empty set without it.
std::set<unsigned> installedDeviceControllerClasses();

}  // namespace zrsim
