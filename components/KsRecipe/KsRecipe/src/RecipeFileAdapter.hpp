// The adapter of the two recipe-file blocks, KsRecipeCsv and KsRecipeXml (component
// type 0: it owns its link's registry). At activation it builds the format's recipe
// core and registers it there as "kest.Recipe.Core"; every cycle it hands the core the
// block's device name, category and header, turns rising Save, Load and
// UpdateNotification into the core's save, load and update request (one command of
// the three at a time: the command group), takes over the outcome of a save or load
// from the completion record and copies a loaded header back into Header.
//
// The two formats differ in how a finished command is let go. XML resets it when its
// input falls. CSV keeps a failed command's status (warnings included) latched until
// a rising ErrorReset, and frees the command group as soon as a save or load ends. A
// failure that comes while an earlier outcome is latched (a save refused at once, a
// load with a bad LoadType) takes the latched outcome's place, so it never hides
// behind the earlier CommandDone.
//
// An idle cycle compares the inputs with the copies held (the device and category
// letter by letter, the header by the words of its raw copy, so an input edited in
// place is seen in the next cycle), reads no completion record
// that was not handed out and skips the command steps while no command input is TRUE
// and none is latched; what it writes into the block is what every cycle writes.
#pragma once
#include <strings.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include "HeldHeader.hpp"
#include "KsRecipe.h"
#include "RecipeInfo.hpp"
#include "kest/Component.hpp"
#include "kest/KsRecipe/AsyncResultImpl.hpp"
#include "kest/KsRecipe/RecipeCore.hpp"
#include "kest/Library.hpp"
#include "kest/Log.hpp"
#include "kest/TextCopy.hpp"

namespace ksrecipe {

// The core refused to be registered in the block's registry (the refusal attached).
constexpr int32_t kCoreNotRegistered = kest::statusWord(0xC09008B6u);

namespace FileCommand {
constexpr int32_t NONE = 0;
constexpr int32_t SAVE = 1;
constexpr int32_t LOAD = 2;
constexpr int32_t UPDATE = 3;
}  // namespace FileCommand

// Traits: Core (the format's recipe core), kName, kCsv, handler().
template <class Block, class Traits>
class RecipeFileAdapter final
    : public kest::ComponentBase<Block, kest::ComponentPolicies::SingleCommand, kest::ComponentPolicies::NoParameters,
                                 kest::ComponentPolicies::DiagnosticsLite, kest::ResetPolicies::AutoReset> {
  using Result = kest::KsRecipe::Internal::AsyncResultImpl;
  using Header = typename std::remove_pointer<decltype(Block::Header)>::type;

 public:
  RecipeFileAdapter() = default;
  ~RecipeFileAdapter() override = default;

  const char* componentName() const override { return Traits::kName; }
  kest::ComponentType::Enum componentType() const override { return kest::ComponentType::OWNER; }
  void onService(KV::IAbstractService*) override {}
  kest::FaceplateHandler webHandler() override { return Traits::handler(); }

  kest::Status onCreated() override {
    Block* b = this->block();
    if (b->DeviceName != nullptr) device_.assign(b->DeviceName);
    kest::IRegistry* registry = this->registry();
    Tavik::Pointer<kest::IRegistry> parent;
    registry->parent(parent);
    core_ = new typename Traits::Core(registry, parent ? parent.get() : registry, info_, device_.c_str());
    const int32_t registered =
        registry->registerService(Tavik::Pointer<kest::IService>(core_), kest::KsLibrary::getHandle());
    if (registered < 0) {
      kest::Log::EventRef e = kest::Log::event(kCoreNotRegistered, Tavik::Pointer<kest::IRegistry>(registry));
      if (e) {
        e->attach(static_cast<long>(registered));
        e.send();
      }
      core_->remove();
      core_ = nullptr;
      return ksRECIPE_ERR_ACTIVATION;
    }
    headerCount_ = info_.inbound().previewCount;
    return 0;
  }

  // Background context, asked by the recycling: the core goes with the registry.
  bool onBeforeShutdown() override {
    Block* b = this->block();
    b->Info.FileSize = 0;
    b->Info.PendingSync = 0;
    b->Info.LastLoadedRecipe[0] = '\0';
    return true;
  }

  // Inline in the block's exported function (the runner's call of a final adapter).
  __attribute__((always_inline)) inline void run() override {
    Block* b = this->block();
    takeHeader_(b);
    info_.setCategory(b->Category);
    detectChangedFileDevice_(b);
    // With no command input or ErrorReset, nothing latched and no record handed out,
    // the command steps have nothing to do.
    if ((commandInputs_(b) | flags_.any()) != 0) commandSteps_(b);
    core_->cyclic(b->FileName);
    if (info_.inbound().previewCount != headerCount_) headerRead_(b);
    b->Info.FileSize = info_.getFileSize();
    b->Info.PendingSync = static_cast<UDINT>(info_.getPendingSync());
    info_.copyLastLoadedRecipe(b->Info.LastLoadedRecipe, sizeof b->Info.LastLoadedRecipe);
  }

 private:
  // ErrorReset, Load, Save and UpdateNotification, adjacent BOOLs of the record, as one
  // word: not 0 when one of them is TRUE.
  static uint32_t commandInputs_(const Block* b) {
    constexpr size_t at = offsetof(Block, ErrorReset);
    static_assert(sizeof(BOOL) == 1 && offsetof(Block, Load) == at + 1 && offsetof(Block, Save) == at + 2 &&
                      offsetof(Block, UpdateNotification) == at + 3,
                  "the command inputs are adjacent");
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const unsigned char*>(b) + at, sizeof w);
    return w;
  }

  static bool input_(const Block* b, int32_t command) {
    switch (command) {
      case FileCommand::SAVE: return b->Save != 0;
      case FileCommand::LOAD: return b->Load != 0;
      default: return b->UpdateNotification != 0;
    }
  }

  // Whether the name is the one held, letter for letter (the usual cycle: no library
  // call for it).
  bool sameAsDevice_(const char* name) const { return RecipeInfo::sameHeldText(device_.c_str(), name); }

  // A change of the name other than in letter case goes to the core.
  void detectChangedFileDevice_(Block* b) {
    const char* name = b->DeviceName;
    if (name != nullptr ? !sameAsDevice_(name) : !device_.empty()) changedFileDevice_(name);
  }
  [[gnu::cold]] __attribute__((noinline)) void changedFileDevice_(const char* name) {
    if (name != nullptr) {
      if (strcasecmp(name, device_.c_str()) == 0) return;
      core_->setFileDevice(name);
      device_.assign(name);
    } else {
      core_->setFileDevice(nullptr);
      device_.clear();
    }
  }

  // The header goes to the record when it is not the one taken last.
  void takeHeader_(Block* b) {
    const Header* h = b->Header;
    if (h == nullptr) {
      heldHeader_.forget();
      info_.clearOutbound();
    } else if (!heldHeader_.same(*h)) {
      takeChangedHeader_(*h);
    }
  }
  __attribute__((noinline)) void takeChangedHeader_(const Header& h) {
    info_.setOutbound(h.Name, h.Description, h.Version, h.DateTime);
    const kest::KsRecipe::HeaderInfo& held = info_.heldOutbound();
    heldHeader_.take(h, held.name.size(), held.description.size(), held.version.size());
  }

  __attribute__((noinline)) void commandSteps_(Block* b) {
    if (Traits::kCsv) checkErrorReset_(b);
    if (!flags_.handedOut || result_.state() == Result::Idle) checkCommands_(b);
    releaseLatches_(b);
    if (flags_.handedOut) checkAsyncOperations_();
  }

  __attribute__((noinline)) void headerRead_(Block* b) {
    writeHeaderInfo_(b);
    headerCount_ = info_.inbound().previewCount;
  }

  void checkCommands_(Block* b) {
    for (int32_t c = FileCommand::SAVE; c <= FileCommand::UPDATE; ++c) {
      if (!input_(b, c) || flags_.latched[c] || group_ != FileCommand::NONE) continue;
      group_ = c;
      flags_.latched[c] = true;
      if (c == FileCommand::SAVE) startSave_(b);
      else if (c == FileCommand::LOAD) startLoad_(b);
      else startUpdate_();
      return;
    }
  }

  void startSave_(Block* b) {
    kest::KsLibrary::incrementReferenceCount();
    const kest::Status s = core_->writeAsync(&result_, b->FileName);
    if (!s.failed()) {
      flags_.handedOut = true;
      this->command().commandStarted();
      return;
    }
    kest::KsLibrary::decrementReferenceCount();
    core_->saveFailedAlarm();
    fail_(s);
  }

  void startLoad_(Block* b) {
    kest::KsRecipe::ReadScope::Enum scope;
    if (b->LoadType == 0) scope = kest::KsRecipe::ReadScope::WholeRecipe;
    else if (b->LoadType == 1) scope = kest::KsRecipe::ReadScope::HeaderOnly;
    else return fail_(ksRECIPE_ERR_INVALID_LOAD_TYPE);
    kest::KsLibrary::incrementReferenceCount();
    const kest::Status s = core_->readAsync(&result_, b->FileName, scope);
    if (!s.failed()) {
      flags_.handedOut = true;
      this->command().commandStarted();
      return;
    }
    kest::KsLibrary::decrementReferenceCount();
    core_->loadFailedAlarm();
    fail_(s);
  }

  // Ends in the same call.
  void startUpdate_() {
    this->command().commandStarted();
    const kest::Status s = core_->requestUpdate();
    if (s.failed()) fail_(s);
    else this->command().commandCompleted();
  }

  void fail_(int32_t status) {
    auto& command = this->command();
    if (Traits::kCsv) {
      failed_ = true;
      // A finished command's outcome is latched (state 3); the new failure replaces it.
      const uint32_t state = command.state();
      if (state == kest::ComponentPolicies::CommandState::FINISHED ||
          state == kest::ComponentPolicies::CommandState::ACKNOWLEDGED)
        command.commandReset();
    }
    command.commandFailed(status);
  }

  void tryResetCommand_() {
    if (!failed_) this->command().commandReset();
  }

  void checkErrorReset_(Block* b) {
    const bool now = b->ErrorReset != 0;
    if (now && !flags_.lastErrorReset && failed_) {
      this->command().commandReset();
      group_ = FileCommand::NONE;
      failed_ = false;
    }
    flags_.lastErrorReset = now;
  }

  // Frees the group of a released command input; TRUE when one was released.
  bool release_(int32_t c) {
    flags_.latched[c] = false;
    group_ = FileCommand::NONE;
    if (Traits::kCsv) tryResetCommand_();
    else this->command().commandReset();
    return true;
  }

  void releaseLatches_(Block* b) {
    // A Save rising while a save or load is still pending marks the command busy; the
    // pending operation's outcome ends it.
    if (b->Save && !flags_.latched[FileCommand::SAVE] && group_ == FileCommand::NONE) {
      group_ = FileCommand::SAVE;
      flags_.latched[FileCommand::SAVE] = true;
      this->command().commandStarted();
    }
    for (int32_t c = FileCommand::SAVE; c <= FileCommand::UPDATE; ++c) {
      if (input_(b, c) || !flags_.latched[c]) continue;
      const bool held = group_ == c || (Traits::kCsv && group_ == FileCommand::NONE);
      if (held && release_(c)) return;
    }
  }

  void checkAsyncOperations_() {
    const Result::State state = result_.state();
    if (state == Result::Completed) {
      this->command().commandCompleted();
    } else if (state == Result::Failed) {
      fail_(result_.status());
    } else {
      return;
    }
    result_.setIdle();
    flags_.handedOut = false;
    if (Traits::kCsv) group_ = FileCommand::NONE;
  }

  void writeHeaderInfo_(Block* b) {
    if (b->Header == nullptr) return;
    const kest::KsRecipe::HeaderInfo& in = info_.inbound();
    kest::copyStringRef(b->Header->Name, in.name.str());
    kest::copyStringRef(b->Header->Description, in.description.str());
    kest::copyStringRef(b->Header->Version, in.version.str());
    b->Header->DateTime = in.created;
  }

  typename Traits::Core* core_ = nullptr;
  RecipeInfo info_;
  HeldHeader<Header> heldHeader_;
  std::string device_;
  Result result_;
  int32_t group_ = FileCommand::NONE;
  // The command steps' state, read by an idle cycle as two words.
  struct CommandFlags {
    BOOL latched[4];  // by command (0 unused)
    BOOL lastErrorReset;
    // The record was handed to the core by a save or load that it accepted, and its
    // end not yet taken over: until then the record is idle for sure and is not read.
    BOOL handedOut;
    BOOL unused[2];
    uint64_t any() const {
      uint64_t w;
      std::memcpy(&w, this, sizeof w);
      return w;
    }
  };
  static_assert(sizeof(CommandFlags) == sizeof(uint64_t), "two words");
  CommandFlags flags_{};
  UDINT headerCount_ = 0;
  bool failed_ = false;
};

}  // namespace ksrecipe
