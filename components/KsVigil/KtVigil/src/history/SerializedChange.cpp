// Writing and parsing the change record's stored layout.
#include "history/SerializedChange.hpp"
#include <cstring>
#include "history/CodedInputStream.hpp"

namespace kest {
namespace KsAlarm {
namespace {

void putU32(Storage::IOutStream& out, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  out.write(b, 4);
}
void putU64(Storage::IOutStream& out, uint64_t v) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  out.write(b, 8);
}
void putU8(Storage::IOutStream& out, uint8_t v) { out.write(&v, 1); }
void putText(Storage::IOutStream& out, const char* p, size_t n) {
  putU32(out, static_cast<uint32_t>(n));
  if (n != 0) out.write(p, static_cast<unsigned long>(n));
}
void putText(Storage::IOutStream& out, const std::string& s) { putText(out, s.data(), s.size()); }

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

void SerializedChange::serializeTo(Storage::IOutStream& out) const {
  putU32(out, MAGIC);
  putU64(out, static_cast<uint64_t>(time));
  putText(out, name);
  putText(out, message);
  putU32(out, kind);
  putU32(out, severity);
  putU32(out, code);
  putU32(out, instanceId);
  putText(out, additionalInformation1);
  putText(out, additionalInformation2);
  const uint32_t count = values ? std::min(values->count(), MAX_STORED_VALUES) : 0u;
  putU8(out, static_cast<uint8_t>(count));
  uint32_t written = 0;
  for (const KeyValueContainer::Entry* e = values ? values->first() : nullptr; e != nullptr && written < count;
       e = e->next, ++written) {
    putText(out, e->key, e->keyLength);
    if (e->unitLength != 0) {
      putU8(out, UNIT_MARK);
      putText(out, e->unit, e->unitLength);
    }
    const Variant& v = e->value;
    switch (v.getType()) {
      case Variant::Int32: putU8(out, 1); putU32(out, static_cast<uint32_t>(v.getInt32())); break;
      case Variant::UInt32: putU8(out, 2); putU32(out, v.getUInt32()); break;
      case Variant::Float64: {
        putU8(out, 3);
        uint64_t bits = 0;
        const double d = v.getFloat64();
        std::memcpy(&bits, &d, 8);
        putU64(out, bits);
        break;
      }
      case Variant::Boolean: putU8(out, 4); putU8(out, v.getBoolean() ? 1 : 0); break;
      default: {
        putU8(out, 5);
        const llvm::StringRef s = v.getString();
        putText(out, s.data(), s.size());
        break;
      }
    }
  }
  putText(out, category);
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
