// The recipe-file block's own copy of the raw bytes of its Header input, by which its
// cycle sees that the header is the one taken last time without reading it letter by
// letter: for each text the bytes up to and including the NUL of the text taken, in
// whole words (the few bytes after the NUL that a word holds copied as they were), and
// the date. Equal bytes there mean equal texts; different bytes (a text edited in
// place, or only a byte after its end) send the header to the record's own comparison,
// which stores it when a text really changed, and the copy is taken again. A text
// whose words would reach past the header record (a field without NUL, read on into
// the next) is not held: its header is compared by the record in every cycle.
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
    return (diff_<kAt[0]>(in, words_[0]) | diff_<kAt[1]>(in, words_[1]) | diff_<kAt[2]>(in, words_[2])) == 0;
  }
  // Takes the header whose texts (their lengths given) the record now holds.
  void take(const Header& h, size_t nameLength, size_t descriptionLength, size_t versionLength) {
    const size_t lengths[3] = {nameLength, descriptionLength, versionLength};
    held_ = false;
    for (int f = 0; f < 3; ++f) {
      const size_t words = (lengths[f] + 1 + 3) / 4;
      if (kAt[f] + 4 * words > sizeof(Header)) return;
      words_[f] = words;
      std::memcpy(raw_ + kAt[f], reinterpret_cast<const unsigned char*>(&h) + kAt[f], 4 * words);
    }
    created_ = h.DateTime;
    held_ = true;
  }
  void forget() { held_ = false; }

 private:
  static constexpr size_t kAt[3] = {offsetof(Header, Name), offsetof(Header, Description), offsetof(Header, Version)};
  // The bits that differ in the first `words` words of the text at `At`.
  template <size_t At>
  uint32_t diff_(const unsigned char* in, size_t words) const {
    uint32_t d = 0;
    for (size_t w = 0; w < words; ++w) d |= word_(in + At + 4 * w) ^ word_(raw_ + At + 4 * w);
    return d;
  }
  static uint32_t word_(const unsigned char* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  bool held_ = false;
  decltype(Header::DateTime) created_{};
  size_t words_[3] = {0, 0, 0};
  unsigned char raw_[sizeof(Header)] = {};
};

}  // namespace ksrecipe
