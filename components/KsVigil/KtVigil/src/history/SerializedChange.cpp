// Writing and parsing the change record's stored layout.
#include "history/SerializedChange.hpp"
#include <algorithm>
#include <cstring>
#include "history/CodedInputStream.hpp"

namespace kest {
namespace KsAlarm {
namespace {

// The record's fields in their stored order, handed to one of two sinks: the Packer
// (blocks to a stream) or the Placer (straight into memory). Both see the same calls,
// so their bytes agree.
template <class Out>
void writeRecord(const SerializedChange& c, Out& out) {
  out.u32(SerializedChange::MAGIC);
  out.u64(static_cast<uint64_t>(c.time));
  out.text(c.name);
  out.text(c.message);
  out.u32(c.kind);
  out.u32(c.severity);
  out.u32(c.code);
  out.u32(c.instanceId);
  out.text(c.additionalInformation1);
  out.text(c.additionalInformation2);
  const uint32_t count = c.values ? std::min(c.values->count(), SerializedChange::MAX_STORED_VALUES) : 0u;
  out.u8(static_cast<uint8_t>(count));
  uint32_t written = 0;
  for (const KeyValueContainer::Entry* e = c.values ? c.values->first() : nullptr; e != nullptr && written < count;
       e = e->next, ++written) {
    out.text(e->key, e->keyLength);
    if (e->unitLength != 0) {
      out.u8(SerializedChange::UNIT_MARK);
      out.text(e->unit, e->unitLength);
    }
    const Variant& v = e->value;
    switch (v.getType()) {
      case Variant::Int32: out.u8(1); out.u32(static_cast<uint32_t>(v.getInt32())); break;
      case Variant::UInt32: out.u8(2); out.u32(v.getUInt32()); break;
      case Variant::Float64: {
        out.u8(3);
        uint64_t bits = 0;
        const double d = v.getFloat64();
        std::memcpy(&bits, &d, 8);
        out.u64(bits);
        break;
      }
      case Variant::Boolean: out.u8(4); out.u8(v.getBoolean() ? 1 : 0); break;
      default: {
        out.u8(5);
        const llvm::StringRef s = v.getString();
        out.text(s.data(), s.size());
        break;
      }
    }
  }
  out.text(c.category);
}

void putLe32(uint8_t* b, uint32_t v) {
  b[0] = static_cast<uint8_t>(v); b[1] = static_cast<uint8_t>(v >> 8);
  b[2] = static_cast<uint8_t>(v >> 16); b[3] = static_cast<uint8_t>(v >> 24);
}

// What both sinks share: the wide numbers and the texts, in terms of a sink's u32 and
// bytes.
template <class Sink>
class Fields {
 public:
  void u64(uint64_t v) {
    self().u32(static_cast<uint32_t>(v));
    self().u32(static_cast<uint32_t>(v >> 32));
  }
  void text(const char* p, size_t n) {
    self().u32(static_cast<uint32_t>(n));
    if (n != 0) self().bytes(p, n);
  }
  void text(const std::string& s) { text(s.data(), s.size()); }

 private:
  Sink& self() { return static_cast<Sink&>(*this); }
};

// Collects the record's small fields and hands them to the stream in blocks, so a
// record costs a few stream calls rather than one per field.
class Packer : public Fields<Packer> {
 public:
  explicit Packer(Storage::IOutStream& out) : out_(out) {}
  ~Packer() { flush(); }
  void flush() {
    if (used_ != 0) out_.write(buffer_, used_);
    used_ = 0;
  }
  void bytes(const void* p, size_t n) {
    if (n > sizeof buffer_ - used_) {
      flush();
      if (n > sizeof buffer_) {
        out_.write(p, static_cast<unsigned long>(n));
        return;
      }
    }
    std::memcpy(buffer_ + used_, p, n);
    used_ += static_cast<uint32_t>(n);
  }
  void u8(uint8_t v) {
    if (used_ == sizeof buffer_) flush();
    buffer_[used_++] = v;
  }
  void u32(uint32_t v) {
    if (sizeof buffer_ - used_ < 4) flush();
    putLe32(buffer_ + used_, v);
    used_ += 4;
  }

 private:
  Storage::IOutStream& out_;
  uint8_t buffer_[240];
  uint32_t used_ = 0;
};

// Writes into `room` bytes of memory; once a field does not fit, nothing more is
// written and the record counts as not placed.
class Placer : public Fields<Placer> {
 public:
  Placer(uint8_t* at, uint32_t room) : at_(at), end_(at + room) {}
  void bytes(const void* p, size_t n) {
    if (!fits(n)) return;
    std::memcpy(at_, p, n);
    at_ += n;
  }
  void u8(uint8_t v) {
    if (fits(1)) *at_++ = v;
  }
  void u32(uint32_t v) {
    if (!fits(4)) return;
    putLe32(at_, v);
    at_ += 4;
  }
  // The end of the placed record, or null when it did not fit.
  uint8_t* end() const { return full_ ? nullptr : at_; }

 private:
  bool fits(size_t n) {
    if (static_cast<size_t>(end_ - at_) >= n) return true;
    end_ = at_;  // every later field misses as well
    full_ = true;
    return false;
  }
  uint8_t* at_;
  uint8_t* end_;
  bool full_ = false;
};

// Reads a text of `limit` bytes at most and passes over the rest of its count.
void readText(CodedInputStream& in, std::string& text, uint32_t limit) {
  uint32_t n = 0;
  in.readUInt32(n);
  text.clear();
  if (n == 0) return;
  in.readString(text, std::min(n, limit));
  if (n > limit) in.skip(n - limit);
}

}  // namespace

void SerializedChange::serializeTo(Storage::IOutStream& stream) const {
  Packer out(stream);
  writeRecord(*this, out);
}

uint8_t* SerializedChange::serializeInto(uint8_t* at, uint32_t room) const {
  Placer out(at, room);
  writeRecord(*this, out);
  return out.end();
}

Status SerializedChange::parseFrom(Storage::IInStream& stream) {
  CodedInputStream in(stream);
  uint32_t magic = 0;
  in.readUInt32(magic);
  if (magic != MAGIC) return -1;
  in.readInt64(time);
  readText(in, name, MAX_ALARM_NAME_SIZE);
  readText(in, message, MAX_ALARM_MESSAGE_SIZE);
  in.readUInt32(kind);
  in.readUInt32(severity);
  in.readUInt32(code);
  in.readUInt32(instanceId);
  readText(in, additionalInformation1, MAX_ALARM_ADDITIONAL_INFO_SIZE);
  readText(in, additionalInformation2, MAX_ALARM_ADDITIONAL_INFO_SIZE);
  uint8_t count = 0;
  in.readUInt8(count);
  if (count != 0) {
    Ref<KeyValueContainer> filled(new KeyValueContainerBuffer());
    for (uint32_t i = 0; i < count && !in.atEnd(); ++i) {
      std::string key, unit;
      readText(in, key, MAX_ATTACHED_VALUE_KEY_SIZE);
      uint8_t tag = 0;
      in.readUInt8(tag);
      if (tag == UNIT_MARK) {
        readText(in, unit, MAX_ATTACHED_VALUE_UNIT_SIZE);
        tag = 0;
        in.readUInt8(tag);
      }
      std::string text;
      Variant value;
      switch (tag) {
        case 1: { int32_t x = 0; in.readInt32(x); value = Variant::fromInt32(x); break; }
        case 2: { uint32_t x = 0; in.readUInt32(x); value = Variant::fromUInt32(x); break; }
        case 3: {
          uint64_t bits = 0;
          in.readUInt64(bits);
          double d = 0;
          std::memcpy(&d, &bits, 8);
          value = Variant(d);
          break;
        }
        case 4: { uint8_t b = 0; in.readUInt8(b); value = Variant(b != 0); break; }
        case 5:
          readText(in, text, MAX_ATTACHED_VALUE_TEXT_SIZE);
          value = Variant(text.data(), static_cast<uint32_t>(text.size()));
          break;
        default: continue;
      }
      filled->append(key, value, unit);
    }
    values = Ref<KeyValueContainer>(new KeyValueContainerCompact(*filled));
  } else {
    values.reset();
  }
  readText(in, category, MAX_ALARM_CATEGORY_SIZE);
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
