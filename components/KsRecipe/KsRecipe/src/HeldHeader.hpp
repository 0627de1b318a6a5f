// The recipe-file block's own copy of the raw bytes of its Header input, by which its
// cycle sees that the header is the one taken last time without reading it letter by
// letter: for each text the bytes up to and including the NUL of the text taken, in
// whole words (the few bytes after the NUL that a word holds copied as they were), kept
// one after the other with their places in the header so that a cycle compares them in
// one loop, and the date. Equal bytes there mean equal texts; different bytes (a text
// edited in place, or only a byte after its end) send the header to the record's own
// comparison, which stores it when a text really changed, and the copy is taken again.
// A text whose words would reach past the header record (a field without NUL, read on
// into the next) is not held: its header is compared by the record in every cycle.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ksrecipe {

template <class Header>
class HeldHeader {
 public:
  // Whether the header's texts and date are those taken last.
  bool same(const Header& h) const {
    if (!held_ || h.DateTime != created_) return false;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(&h);
    uint32_t d = 0;
    for (size_t k = 0; k < count_; ++k) d |= word_(in + at_[k]) ^ words_[k];
    return d == 0;
  }
  // Takes the header whose texts (their lengths given) the record now holds.
  void take(const Header& h, size_t nameLength, size_t descriptionLength, size_t versionLength) {
    const size_t lengths[3] = {nameLength, descriptionLength, versionLength};
    const unsigned char* in = reinterpret_cast<const unsigned char*>(&h);
    held_ = false;
    count_ = 0;
    for (int f = 0; f < 3; ++f) {
      const size_t words = (lengths[f] + 1 + 3) / 4;
      if (kAt[f] + 4 * words > sizeof(Header) || count_ + words > kMaxWords) return;
      for (size_t w = 0; w < words; ++w) {
        at_[count_] = static_cast<uint16_t>(kAt[f] + 4 * w);
        words_[count_++] = word_(in + kAt[f] + 4 * w);
      }
    }
    created_ = h.DateTime;
    held_ = true;
  }
  void forget() { held_ = false; }

 private:
  static constexpr size_t kAt[3] = {offsetof(Header, Name), offsetof(Header, Description), offsetof(Header, Version)};
  // Every word of the three fields (a text that reaches past its field is not held).
  static constexpr size_t kMaxWords =
      (sizeof(Header::Name) + 3) / 4 + (sizeof(Header::Description) + 3) / 4 + (sizeof(Header::Version) + 3) / 4;
  static_assert(sizeof(Header) < 65536, "word offsets fit 16 bits");
  static uint32_t word_(const unsigned char* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  bool held_ = false;
  decltype(Header::DateTime) created_{};
  size_t count_ = 0;
  // The held words one after the other (name, description, version) and where in the
  // header each lies.
  uint32_t words_[kMaxWords] = {};
  uint16_t at_[kMaxWords] = {};
};

}  // namespace ksrecipe
