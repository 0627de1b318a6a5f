// The screens' dialogs as the state machine sees them, and the message box every screen
// owns: it shows the errors of the commands and the confirmation questions of the delete
// and lock commands in the screen's KsWardenUIMessageBoxType, and covers the main layer
// (bit 1 of DefaultLayerStatus) while it is open. Bit 0 of a LayerStatus is set while
// the layer is hidden; the other bits stay as the HMI wrote them.
#pragma once
#include <cstdint>
#include <cstring>
#include "KsWarden.h"

namespace kest {
namespace User {
namespace UserIf {

constexpr UINT kLayerHidden = 1u;   // in a LayerStatus
constexpr UINT kLayerCovered = 2u;  // in a DefaultLayerStatus

class IDialog {
 public:
  virtual ~IDialog() = default;
  virtual BOOL confirmed() = 0;
  virtual BOOL canceled() = 0;
  virtual void showError(UINT code) = 0;
  virtual void show(int32_t type) = 0;
};

// Over the message-box structure `Box`, its message enumeration `Message`, the type
// value of an error and the offset added to an error's code.
template <class Box, class Message, int32_t ErrorType = 1, UINT ErrorOffset = 4096>
class MessageBox final : public IDialog {
 public:
  MessageBox(Box* box, UINT* defaultLayerStatus) : box_(box), defaultLayer_(defaultLayerStatus) {
    std::memset(box_, 0, sizeof(Box));
    box_->LayerStatus = kLayerHidden;
    *defaultLayer_ &= static_cast<UINT>(~kLayerCovered);
  }

  void show(int32_t type) override {
    *defaultLayer_ |= kLayerCovered;
    box_->Confirm = 0;
    box_->Cancel = 0;
    box_->Type = static_cast<Message>(type);
    box_->LayerStatus &= static_cast<UINT>(~kLayerHidden);
  }

  void showError(UINT code) override {
    show(ErrorType);
    box_->ErrorNumber = static_cast<UINT>((code + ErrorOffset) & 0xFFFFu);
  }

  BOOL confirmed() override {
    if (box_->Cancel || !box_->Confirm) return 0;
    close();
    return 1;
  }

  BOOL canceled() override {
    if (!box_->Cancel) return 0;
    close();
    return 1;
  }

 private:
  void close() {
    *defaultLayer_ &= static_cast<UINT>(~kLayerCovered);
    box_->LayerStatus |= kLayerHidden;
    box_->Type = static_cast<Message>(0);
    box_->ErrorNumber = 0;
  }

  Box* box_;
  UINT* defaultLayer_;
};

using ScreenMessageBox = MessageBox<KsWardenUIMessageBoxType, KsWardenUIMessageEnum, ksWARDEN_MSG_ERROR, 4096>;

}  // namespace UserIf
}  // namespace User
}  // namespace kest
