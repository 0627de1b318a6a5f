// The text service "kest.Com.Text": localized texts by namespace, id and language, and
// formatting of texts with placeholders. Texts come from the platform's text store
// (zr_text_set in zr/eventlog.h; a text missing in the asked language is taken in "en").
//
// Placeholder syntax of formatted texts:
//   {&name}        a named argument: the argument provider is asked for its value
//                  (onArgument); integers print in decimal, reals with %g, Booleans as
//                  TRUE/FALSE, texts as they are; a unit text given with the value follows
//                  after one blank. No value (setNone, or nothing set) prints nothing.
//                  Without a provider (formatText) the placeholder stays as written.
//   {$ns/id}       the text `id` of namespace `ns` (split at the last '/') in the same
//                  language, itself formatted (up to 4 levels deep, and at most 64 such
//                  references in one formatting, all levels together); an unknown text, a
//                  deeper level or a reference beyond the 64th stays as written.
//   {{             a single '{'.
// Anything else, an unclosed placeholder included, is copied unchanged. getText hands
// out the stored text as it is, unformatted. The measurement system of formatWithUnits
// is accepted and not interpreted by this platform: units print as the provider gives them.
//
// Texts are passed as pointer and length (not NUL-terminated). The observer's onText is
// called once with the result on success and not at all on failure.
// Slot order after the IService operations: getText, formatText, formatWithArguments,
// formatWithUnits. Fault points: "text.getText", "text.format" (refused).
#pragma once
#include <cstdint>
#include "kest/platform/IService.hpp"

namespace kest {

class ITextObserver {
 public:
  virtual ~ITextObserver() {}
  virtual void onText(const char* text, uint32_t length) = 0;
};

// The value slot of one named argument, given to the provider.
class ITextArgument {
 public:
  virtual void setBoolean(bool value) = 0;
  virtual void setText(const char* text, uint32_t length) = 0;
  virtual void setFloat64(double value, const char* unit, uint32_t unitLength) = 0;
  virtual void setNone() = 0;
  virtual void setInt32(int32_t value, const char* unit, uint32_t unitLength) = 0;
  virtual void setUint32(uint32_t value, const char* unit, uint32_t unitLength) = 0;

 protected:
  ~ITextArgument() {}
};

class ITextArgumentProvider {
 public:
  virtual ~ITextArgumentProvider() {}
  virtual void onArgument(const char* name, uint32_t length, ITextArgument& argument) = 0;
};

namespace TextStatus {
constexpr int32_t NOT_FOUND = static_cast<int32_t>(0xC0007541u);  // no such text
constexpr int32_t REFUSED = static_cast<int32_t>(0xC0007542u);    // fault point armed, out of memory
constexpr int32_t NULL_ARGUMENT = static_cast<int32_t>(0xC0007543u);
}  // namespace TextStatus

class ITextService : public IService {
 public:
  // The transfer service answers the same number: the name tells them apart.
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x678DF1EEu};
  static constexpr const char* serviceName_ = "kest.Com.Text";

  virtual int32_t getText(const char* ns, uint32_t nsLength, const char* id, uint32_t idLength,
                          const char* language, uint32_t languageLength, ITextObserver& observer) = 0;
  virtual int32_t formatText(const char* text, uint32_t length, const char* language, uint32_t languageLength,
                             ITextObserver& observer) = 0;
  virtual int32_t formatWithArguments(const char* text, uint32_t length, const char* language,
                                      uint32_t languageLength, ITextObserver& observer,
                                      ITextArgumentProvider& provider) = 0;
  virtual int32_t formatWithUnits(const char* text, uint32_t length, const char* language, uint32_t languageLength,
                                  uint32_t measurementSystem, ITextObserver& observer,
                                  ITextArgumentProvider& provider) = 0;
};

}  // namespace kest
