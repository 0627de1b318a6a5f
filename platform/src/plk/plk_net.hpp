// The simulated drive network behind zr/plk.h: interfaces, their nodes, open acyclic
// channels, cyclic entries and the recorded broadcast and error-output frames. One lock
// guards it all; the drive controls (drive/) reach the nodes through node().
#pragma once
#include "plk/drive_node.hpp"
#include "zr/plk.h"
#include "zr/sim/plk.h"
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zr::plk {

struct StateSchedule { UINT state = 5, then = 5; uint64_t until = 0; };

struct Interface {
  ZR_PLK_IF_CFG cfg{};
  std::string name;
  StateSchedule state;
  std::vector<std::vector<uint8_t>> frames[2];  // broadcast, error output
  uint8_t mn_image[zr::drive::kImage] = {};     // the managing node's own frame (node 240)
  // The broadcast channel is busy (plState bits 8-11 = 2) until this time after a frame.
  uint64_t bcast_busy_until = 0;
  bool bcast_busy_set = false;
  UDINT bcast_busy_us = 0;                      // settable; else one cycle of the interface
};

struct NodeRec {
  USINT bus = 0, node = 0;
  bool multiplexed = false;
  StateSchedule state;
  zr::drive::Node drive;
  uint64_t framed_step = 0;  // the output step that is framing the node (copy_outputs)
  // Framed by its interface's network cycle (zr_sios_network_cycle): from then on no
  // longer at the end of the task classes' steps.
  bool net_cycled = false;
};

enum class ChannelKind { Node, Broadcast, ErrorOut };
struct Channel { ChannelKind kind; USINT bus; NodeRec* node; };

enum class EntryKind { Output, Input, NetTime, SysTime, MnOutput };
struct Entry {
  EntryKind kind; USINT task_class; NodeRec* node; uint16_t offset, length; uint8_t* buffer;
  uint8_t* mn_image = nullptr;  // MnOutput: the interface's managing-node frame
};
constexpr USINT kMnNode = 240;
constexpr USINT kBroadcastNode = 255;  // "PL<bus>/255": the identifier of the broadcast channel

struct Net {
  std::map<USINT, Interface> ifs;
  std::map<UINT, std::unique_ptr<NodeRec>> nodes;  // key bus * 256 + node
  std::map<UDINT, Channel> channels;
  UDINT next_handle = 1;
  std::vector<Entry> entries;
  struct ActionAnswer { UINT status; std::vector<uint8_t> data; };
  std::map<std::pair<UDINT, UDINT>, ActionAnswer> actions;  // (ident, code)
  std::map<std::string, UINT> refused_opens;
  std::vector<UDINT> hwtree_nodes;      // nodes readied by PL_ACT_HWTREE_NODE
  std::vector<ZR_PLK_HW_ENTRY> hwtree;  // entries of PL_ACT_PNP_PLUGGED
  std::map<std::string, USINT> devices;  // named devices of the tests, by their bus
  struct DataPoint { UDINT direction, bit_offset, bit_length, station, type; };
  std::map<std::pair<std::string, std::string>, DataPoint> datapoints;  // (device, point)
};

// The drive network's lock. The nodes' behaviours run their callbacks under it, so a
// thread that asks for it while it holds it (a drive model calling a zr_drive_* control
// or a network call from inside its own callback) would wait for itself for ever. The
// simulation controls refuse such a call with ZR_DRIVE_ERR_IN_CALLBACK (held_here()
// first, refuse_in_callback()); any other call that still asks again stops the process
// with a message naming the fault instead of hanging the task step.
class NetLock {
 public:
  void lock();
  void unlock();
  static bool held_here();
 private:
  std::mutex m_;
};
NetLock& lock();
// A control called while this thread holds the lock: writes the refusal's message (the
// control's name) to stderr the first time and answers true; the control then changes
// nothing and answers ZR_DRIVE_ERR_IN_CALLBACK (or nothing, where it answers nothing).
bool refuse_in_callback(const char* control);
Net& net();
NodeRec* node(USINT bus, USINT node);  // under the lock
// plAction PL_ACT_HWTREE_NODE and PL_ACT_PNP_PLUGGED (plk_hwtree.cpp), under the lock.
UINT hwtree_action(UDINT ident, bool is_node, UDINT code, const void* data, UDINT length);

// A node's places in the synchronous I/O images of its interface (plGetNodeInfo): each
// node owns 256 bytes of either image, its output frame first 96 bytes, its input 228.
struct NodePlaces { uint32_t out_ofs, out_len, in_ofs, in_len; };
constexpr uint32_t kImagePlace = 256;
inline NodePlaces places_of(USINT node) { return {node * kImagePlace, 96u, node * kImagePlace, 228u}; }

constexpr UDINT kIdentBase = 0x504C0000u;  // identifiers: base + bus * 256 + node
inline UDINT ident_of(USINT bus, USINT node) { return kIdentBase + bus * 256u + node; }

}  // namespace zr::plk
