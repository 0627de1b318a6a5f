// The adapter of the recipe screen block KsRecipeUI (component type 2: it owns a child
// registry of its link's registry). At activation it creates the recipe viewer in that
// registry; the viewer finds the recipe core of the link and the file service through
// the registry's listener reports. Before the block becomes active the adapter waits
// for a recipe core and lists the files once. Each cycle it then turns the screen's
// command BOOLs into commands (one at a time, each optionally after a confirmation
// dialog), keeps the sorted file list, pages it into the screen's rows and copies the
// preview header of the selected file. Each step is passed while it has nothing to do
// (the commands and dialogs while the group is free and no trigger is set, the viewer
// while nothing of it runs, the paging while the list and its BOOLs are unchanged, the
// previews while none is in flight or pending), so an idle cycle reads the screen's
// inputs and writes its layer words only.
//
// The page never has more than 20 rows: a configured size of 0 or above 20 counts as
// 20 (with the warning 0x80928019), and the scroll window is held below the row count.
#pragma once
#include <string>
#include <vector>
#include "KsRecipe.h"
#include "RecipeViewer.hpp"
#include "UICommands.hpp"
#include "kest/Component.hpp"
#include "kest/KsRecipe/AsyncResultImpl.hpp"
#include "kest/KsRecipe/HeaderInfo.hpp"
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"

namespace ksrecipe {
// Of the block's own file alone (its one includer): the runner's cycle over it, the
// adapter's cycle within, is then inlined whole into the exported function.
namespace {

class KsRecipeUIAdapter final
    : public kest::ComponentBase<KsRecipeUI_typ, kest::ComponentPolicies::NoCommands,
                                 kest::ComponentPolicies::NoParameters, kest::ComponentPolicies::DiagnosticsLite,
                                 kest::ResetPolicies::AutoReset>,
      public kest::KsRecipe::IRecipeListener {
  using Result = kest::KsRecipe::Internal::AsyncResultImpl;
  template <class A>
  using AsyncCommand = kest::KsRecipe::AsyncDelegateUICommand<A>;

 public:
  static constexpr UINT kMaxRows = 20;

  KsRecipeUIAdapter();
  ~KsRecipeUIAdapter() override;

  const char* componentName() const override { return "KsRecipeUI"; }
  kest::ComponentType::Enum componentType() const override { return kest::ComponentType::CHILD; }
  // Inline in the block's exported function (defined beside it).
  __attribute__((always_inline)) inline void run() override;
  void onService(KV::IAbstractService*) override {}
  kest::Status onCreated() override;
  bool onBeforeActive(bool enableFell) override;
  bool onBeforeShutdown() override;
  kest::FaceplateHandler webHandler() override;

  // IRecipeListener (the viewer, from its cyclic step)
  kest::Status listRecipes(const std::vector<kest::IStorageItem*>& items) override;
  DINT sortOrder() override;
  const char* fileFilter() override;
  void recipesChanged() override { remoteRefresh_ = 1; }
  void recipeLoaded(const char*) override {}

  // Command bodies and the end of the asynchronous ones.
  kest::Status performLoad_();
  kest::Status performSave_();
  kest::Status performCreate_();
  kest::Status performRefresh_();
  kest::Status performRemoteRefresh_();
  kest::Status performDelete_();
  kest::Status performRename_();
  kest::Status performNotify_();
  void asyncCommandDone_(kest::Status status);

 private:
  struct RecipeName {
    llvm::SmallString<32> name;
    UDINT size = 0;
    UDINT modified = 0;
  };

  __attribute__((noinline)) void cycleCommands_(KsRecipeUIConnectType& ui);
  bool validateUIConnect_();
  void validateViewerReady_();
  const char* nameFromSelection_();
  void detectSelectionChange_();
  void updateScrollList_();
  void updatePreviewHeader_();
  void setRanges_(int32_t n);
  void writePage_();
  // The body of Load, Save, Delete: the viewer's operation with the command's record.
  template <class Start>
  kest::Status startAsync_(Result& record, KsRecipeUIStatusEnum running, Start start);
  kest::Status startRefresh_(Result& record);
  bool anyRunning_();

  kest::KsRecipe::RecipeViewer* viewer_ = nullptr;  // owned by the block's registry
  bool uiPresent_ = true;
  bool viewerReady_ = false;
  bool lastErrorReset_ = false;

  llvm::SmallVector<RecipeName, 10> entries_;
  int32_t first_ = 0;
  int32_t selection_ = 0;
  int32_t rows_ = 0;
  bool listChanged_ = true;
  int32_t window_ = 0;
  int32_t lowerMargin_ = 0;
  int32_t lastCount_ = 0;

  kest::KsRecipe::ErrorFilter filter_;
  kest::KsRecipe::AnyGroup group_;
  AsyncCommand<KsRecipeUIAdapter> load_, save_, create_, refresh_, remoteRefreshCmd_, delete_;
  kest::KsRecipe::DelegateUICommand<KsRecipeUIAdapter> notify_;
  AsyncCommand<KsRecipeUIAdapter> rename_;
  kest::KsRecipe::Layer defaultLayer_, dialogLayer_;
  kest::KsRecipe::MessageBox loadBox_, saveBox_, createBox_, deleteBox_, renameBox_;
  kest::KsRecipe::SaveConfirmationMessageBox createConfirmation_;
  // New.FileName and Recipe.NewFileName as read within their fields.
  std::string newFileName_, renameTo_;
  BOOL remoteRefresh_ = 0;
  int32_t lastPreviewed_ = -1;
  kest::KsRecipe::HeaderInfo header_;
  UDINT headerCount_ = 0;
  kest::KsRecipe::PreviewQueue* previews_ = nullptr;
  KsRecipeUISetupType setup_{};

  struct StartupRefresh {
    Result record;
    int32_t step = 0;  // 0 not started, 1 refreshing, 2 done
    kest::Status saved = 0;
    bool waiting = false;
  };
  StartupRefresh* startup_ = nullptr;
};

}  // namespace
}  // namespace ksrecipe
