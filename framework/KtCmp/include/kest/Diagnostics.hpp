// The diagnostics record Info.Diag.StatusID of a component block: the whole status
// word, its severity (bits 30-31) and its code (low 16 bits). One template for every
// block type; blocks differ only in where they keep the fields.
#pragma once
#include <cstdint>
#include <cstring>

namespace kest {

template <class Block>
void copyDiagnostics(Block* block) {
  auto& rec = block->Info.Diag.StatusID;
  const uint32_t word = static_cast<uint32_t>(block->StatusID);
  rec.ID = static_cast<decltype(rec.ID)>(block->StatusID);
  rec.Severity = static_cast<decltype(rec.Severity)>(word >> 30);
  rec.Code = static_cast<decltype(rec.Code)>(word & 0xFFFFu);
}

// All bytes of the record to 0 (12 bytes in every block of the system).
template <class Block>
void clearDiagnostics(Block* block) {
  std::memset(&block->Info.Diag.StatusID, 0, sizeof(block->Info.Diag.StatusID));
}

// The block's whole Info output to 0.
template <class Block>
void clearInfo(Block* block) {
  std::memset(&block->Info, 0, sizeof(block->Info));
}

}  // namespace kest
