// Instance records of the test component blocks: a block without commands, a block
// with one command, and a configuration block over any configuration structure, each
// with the diagnostics record. Shared by the block runner's tests and its benchmark;
// nothing here needs the test framework.
#pragma once
#include <cstdint>
#include "kest/KsComIdentType.h"

namespace cmptest {

struct StatusIDType {
  int32_t ID;
  int32_t Severity;
  UINT Code;
};
static_assert(sizeof(StatusIDType) == 12, "the diagnostics record is 12 bytes");
struct DiagType {
  StatusIDType StatusID;
};
struct InfoType {
  DiagType Diag;
};

// A block without commands (like the core block).
struct CoreBlock {
  KsComIdentType* KsLink;
  BOOL Enable;
  BOOL ErrorReset;
  BOOL Active;
  BOOL Error;
  DINT StatusID;
  InfoType Info;
  UDINT Internal[2];
};

// A single-command block (like the query block).
struct CommandBlock {
  KsComIdentType* KsLink;
  BOOL Enable;
  BOOL ErrorReset;
  BOOL Execute;
  BOOL Active;
  BOOL Error;
  DINT StatusID;
  BOOL CommandBusy;
  BOOL CommandDone;
  InfoType Info;
  UDINT Internal[2];
};

// A configuration block over a configuration structure.
struct ConfigType {
  DINT Limit;
  BOOL Enabled;
  REAL Gain;
  char Text[21];
};
template <class Configuration_>
struct ConfigBlockOf {
  KsComIdentType* KsLink;
  BOOL Enable;
  BOOL ErrorReset;
  Configuration_* Configuration;
  BOOL Load;
  BOOL Save;
  BOOL Active;
  BOOL Error;
  DINT StatusID;
  BOOL CommandBusy;
  BOOL CommandDone;
  InfoType Info;
  UDINT Internal[2];
};
using ConfigBlock = ConfigBlockOf<ConfigType>;

}  // namespace cmptest
