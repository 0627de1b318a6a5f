// A simulated drive node: the transport-neutral dispatcher of parameter requests, the
// platform's ParID store behind it, and the node's controls (latency, loss, delay, error
// answers, request log). The drive network library (plk/) owns the nodes and calls them
// under its lock; the node's frames (the cyclic images) live here as well.
#pragma once
#include "zr/sim/drive.h"
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zr::drive {

constexpr unsigned kChannels = ZR_DRIVE_CHANNELS;
constexpr unsigned kImage = ZR_DRIVE_IMAGE_BYTES;  // bytes of each direction of the node's frame
constexpr unsigned kCycReqOfs = 32;       // to-drive request of channel c at 32 c
constexpr unsigned kCycAnsOfs = 76;       // from-drive answer of channel c at 76 c
constexpr unsigned kCycFrame = 12;
constexpr unsigned kStatusOfs = 12;        // from-drive point 2 of channel c at 76 c + 12: status word
constexpr unsigned kPositionsOfs = 16;     // point 3 at 76 c + 16: real and virtual position and speed
constexpr unsigned kPositionsLen = sizeof(ZR_DRIVE_POSITIONS);
static_assert(kPositionsLen == 16, "point 3 holds four 32-bit values");

struct Request {
  uint8_t channel = 0, service = 0, sequence = 0, service_byte = 0;
  uint16_t par_id = 0, length = 0;
  uint8_t data[ZR_DRIVE_DATA_MAX] = {};
};

struct Answer {
  uint8_t service_byte = 0, sequence = 0;
  bool error = false;
  uint16_t par_id = 0, number = 0, length = 0;
  uint32_t info = 0;
  uint8_t data[ZR_DRIVE_DATA_MAX] = {};
};

// Frames of the two transports.
bool parse_acyclic(const uint8_t* frame, size_t length, Request& r);
size_t build_acyclic(const Answer& a, uint8_t* out, size_t size);
void parse_cyclic(unsigned channel, const uint8_t frame[kCycFrame], Request& r);
void build_cyclic(const Answer& a, uint8_t out[kCycFrame]);

class MotionDrive;

class ParidStore {
 public:
  void set_table(const ZR_DRIVE_PARID_DESC* table, size_t count);
  UINT read(unsigned channel, uint16_t par_id, uint8_t* data, UINT* length, UDINT* info);
  UINT write(unsigned channel, uint16_t par_id, const uint8_t* data, UINT length, UDINT* info);
  UINT get(unsigned channel, uint16_t par_id, void* data, UINT size) const;
  UINT put(unsigned channel, uint16_t par_id, const void* data, UINT length);
  static ZR_DRIVE_BEHAVIOUR behaviour(ParidStore* store);
  // The store itself when this behaviour is a store's, else null.
  static ParidStore* of(const ZR_DRIVE_BEHAVIOUR& b);

 private:
  struct Par {
    uint16_t id, length;
    uint8_t value[kChannels][ZR_DRIVE_DATA_MAX];
  };
  const Par* find(uint16_t id) const;
  Par* find(uint16_t id) { return const_cast<Par*>(static_cast<const ParidStore*>(this)->find(id)); }
  std::vector<Par> pars_;  // sorted by ParID
};

class Node {
 public:
  Node();
  // The dispatcher: hands the request to the behaviour and fills the answer.
  void dispatch(const Request& r, Answer& a, uint8_t transport, uint64_t now);
  // What the behaviour's callbacks see of the node.
  zr_drive_node_view view(uint8_t transport, uint64_t now);
  // A cyclic request is new when its sequence counter differs from the last one seen.
  bool take_cyclic(unsigned channel, const uint8_t frame[kCycFrame], Request& r);

  // Acyclic transport with the node's controls: the answer is due later (or lost).
  void acyclic_request(const uint8_t* frame, size_t length, uint64_t now);
  // A frame of the bus's broadcast channel: dispatched like an acyclic request (the
  // node's loss controls apply), its answer dropped.
  void broadcast_request(const uint8_t* frame, size_t length, uint64_t now);
  // PL_ERR_NO_DATA until an answer is due; else copies it.
  UINT acyclic_answer(uint64_t now, uint8_t* buffer, size_t size, UDINT* received);
  // One frame of the node (the cycle end of a class carrying its outputs): takes new
  // cyclic requests from the to-drive image and puts due answers into the from-drive one.
  void frame(uint64_t now);

  ParidStore store;
  ZR_DRIVE_BEHAVIOUR behaviour{};
  // The node's place on the network and its interface's managing-node frame (plk/).
  uint8_t bus = 0, number = 0;
  const uint8_t* mn_frame = nullptr;
  uint8_t to_image[kImage] = {};
  uint8_t from_image[kImage] = {};
  uint64_t frame_time = 0;
  uint32_t frames = 0;
  bool held = false;
  // The channels' status words and positions, put into each new frame.
  uint32_t status[kChannels] = {};
  ZR_DRIVE_POSITIONS positions[kChannels] = {};
  UDINT latency_us = 0, latency_cycles = 0;
  UDINT lose[2] = {0, 0};
  UDINT delay_us = 0, delay_cycles = 0;
  struct Forced { uint16_t par_id, number; uint32_t info; bool always; UDINT skip = 0; };  // skip: requests let through first
  std::vector<Forced> forced;
  std::array<ZR_DRIVE_LOG, 256> log{};
  UDINT log_count = 0;
  // The motion behaviour, while it is on (drive_motion.cpp).
  std::shared_ptr<MotionDrive> motion;

 private:
  void note(const Request& r, uint8_t transport, uint64_t now);
  // An acyclic frame taken (logged, perhaps lost) and dispatched: false when dropped.
  bool receive(const uint8_t* frame, size_t length, uint8_t transport, uint64_t now, Answer& a);
  bool take(UDINT& counter);
  struct AcycPending { uint64_t due; size_t length; uint8_t frame[ZR_DRIVE_DATA_MAX + 4]; };
  std::array<AcycPending, 8> acyc_{};
  size_t acyc_head_ = 0, acyc_count_ = 0;
  struct CycPending { bool used; uint32_t due_frame; uint8_t frame[kCycFrame]; };
  CycPending cyc_[kChannels]{};
  uint8_t cyc_seq_[kChannels] = {};
};

}  // namespace zr::drive
