// The adapter of the two registration blocks, KsRecipeRegPar and KsRecipeRegParSync
// (component type 2: each owns a child registry of its link's registry, named after
// the variable). At activation it asks the library's parameter factory for a parameter
// service and a provider in that registry and registers the block's variable; the
// recipe cores of the registry tree find the provider and call the adapter as its
// IParameterChangeListener from their own tasks.
//
// An update request raises UpdateNotification for exactly one call. The sync block
// also takes part in the save handshake: a save start raises SaveNotification in the
// block's next call, and a rising ConfirmSave sends the confirmation. The adapter's
// kernel section guards the notification states against those calls; a confirmation
// is sent only after the section is left, because the recipe core calls notifySave
// with its own lock held and confirmSave takes that lock. The states are atomic words,
// written under the section: a call that finds both idle takes no section.
#pragma once
#include <atomic>
#include <string>
#include "KsRecipe.h"
#include "kest/ComLookup.hpp"
#include "kest/Component.hpp"
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"
#include "kv/Mutex.hpp"

namespace ksrecipe {

// The registry name of a variable's block: the registry's name, ".", and the variable's
// name with every ':' replaced by '_' (0xC0928011 without a name).
kest::Status createRegParName(kest::IRegistry& registry, const char* pvName, std::string& name);

namespace UpdateState {
constexpr int32_t IDLE = 0, REQUESTED = 1, RAISED = 2;
}
namespace SaveState {
constexpr int32_t IDLE = 0, NOTIFIED = 1, RAISED = 2;
}

// Traits: kName, kSync, handler().
template <class Block, class Traits>
class RegParAdapter final
    : public kest::ComponentBase<Block, kest::ComponentPolicies::NoCommands, kest::ComponentPolicies::NoParameters,
                                 kest::ComponentPolicies::DiagnosticsLite, kest::ResetPolicies::AutoReset>,
      public kest::IParameterChangeListener {
 public:
  RegParAdapter() = default;
  ~RegParAdapter() override = default;

  const char* componentName() const override { return Traits::kName; }
  kest::ComponentType::Enum componentType() const override { return kest::ComponentType::CHILD; }
  void onService(KV::IAbstractService*) override {}
  kest::FaceplateHandler webHandler() override { return Traits::handler(); }
  kest::Status createInstanceNameCore(kest::IRegistry& registry, std::string& name) override {
    return createRegParName(registry, this->block()->PVName, name);
  }

  kest::Status onCreated() override {
    Block* b = this->block();
    if (b->PVName == nullptr) return ksRECIPE_ERR_PV_NAME_NULL;
    Tavik::Pointer<kest::IParameterFactory> factory =
        kest::Internal::findComService<kest::IParameterFactory>("kest.Recipe.ParameterFactory");
    if (!factory) return ksRECIPE_ERR_ACTIVATION;
    kest::IParameterService* service = factory->createService(*this->registry(), *this, b->Category);
    if (service == nullptr) return ksRECIPE_ERR_ACTIVATION;
    kest::Status status = service->registerPVName(b->PVName, b->Category);
    if (!status.failed()) status = 0;
    else if (status == kest::KsRecipe::RecipeCode::ERR_PV_ADDRESS_UNNAMED) status = ksRECIPE_ERR_INVALID_PV_NAME;
    if (Traits::kSync && status == 0) service_.assign(service);
    return status;
  }

  // Background context, asked by the recycling. A save announced but not yet shown is
  // confirmed at once; one already shown gets no confirmation from this block.
  bool onBeforeShutdown() override {
    Block* b = this->block();
    b->UpdateNotification = 0;
    if constexpr (Traits::kSync) {
      b->SaveNotification = 0;
      Tavik::Pointer<kest::IParameterService> due;
      {
        KV::Core::MutexLock lock(mutex_);
        takePart_ = false;
        if (saveState_ == SaveState::NOTIFIED) {
          due = service_.lock();
          saveState_ = SaveState::IDLE;
        }
      }
      if (due) due->confirmSave();
    }
    return true;
  }

  void notifyUpdate() override {
    KV::Core::MutexLock lock(mutex_);
    if (updateState_ == UpdateState::IDLE) updateState_ = UpdateState::REQUESTED;
  }

  bool notifySave() override {
    if constexpr (!Traits::kSync) {
      return false;
    } else {
      KV::Core::MutexLock lock(mutex_);
      if (!takePart_) return false;
      if (saveState_ == SaveState::IDLE) saveState_ = SaveState::NOTIFIED;
      return true;
    }
  }

  // Inline in the block's exported function (the runner's call of a final adapter).
  __attribute__((always_inline)) inline void run() override {
    Block* b = this->block();
    if (updateState_ == UpdateState::IDLE && (!Traits::kSync || saveState_ == SaveState::IDLE)) {
      // Nothing raised: what the steps below do then, without the section.
      if constexpr (Traits::kSync) lastConfirm_ = b->ConfirmSave != 0;
      errorResetStep_(b);
      return;
    }
    raisedSteps_(b);
  }

 private:
  // A notification raised: its steps under the section, a confirmation due sent after.
  __attribute__((noinline)) void raisedSteps_(Block* b) {
    Tavik::Pointer<kest::IParameterService> due;
    {
      KV::Core::MutexLock lock(mutex_);
      if constexpr (Traits::kSync) due = saveStep_(b);
      if (updateState_ == UpdateState::REQUESTED) {
        b->UpdateNotification = 1;
        updateState_ = UpdateState::RAISED;
      } else if (updateState_ == UpdateState::RAISED) {
        b->UpdateNotification = 0;
        updateState_ = UpdateState::IDLE;
      }
      if constexpr (Traits::kSync) errorResetStep_(b);
    }
    if constexpr (!Traits::kSync) errorResetStep_(b);
    if (due) due->confirmSave();
  }

  // Under the section: the confirmation that is due, if any.
  Tavik::Pointer<kest::IParameterService> saveStep_(Block* b) {
    Tavik::Pointer<kest::IParameterService> due;
    const bool confirm = b->ConfirmSave != 0;
    if (saveState_ == SaveState::NOTIFIED) {
      b->SaveNotification = 1;
      saveState_ = SaveState::RAISED;
    } else if (saveState_ == SaveState::RAISED && confirm && !lastConfirm_) {
      due = service_.lock();
      if (!due) this->setStatus(ksRECIPE_ERR_MISSING_RECIPE);
      b->SaveNotification = 0;
      saveState_ = SaveState::IDLE;
    }
    lastConfirm_ = confirm;
    return due;
  }

  void errorResetStep_(Block* b) {
    const bool now = b->ErrorReset != 0;
    if (now && !lastErrorReset_) clearOnReset_();
    lastErrorReset_ = now;
  }
  __attribute__((noinline)) void clearOnReset_() { this->clearStatus(); }

  KV::Core::Mutex mutex_;
  std::atomic<int32_t> updateState_{UpdateState::IDLE};
  bool lastErrorReset_ = false;
  std::atomic<int32_t> saveState_{SaveState::IDLE};
  kest::WeakServiceRef<kest::IParameterService> service_;
  bool takePart_ = true;
  bool lastConfirm_ = false;
};

}  // namespace ksrecipe
