// The fixture of the recipe viewer's and the screen toolkit's tests: a CSV recipe core
// on the engine tests' registry tree and the recipe viewer in a child registry of the
// core's registry, as the recipe screen's block puts it, with a recording listener.
// Operations are driven cycle by cycle with the background pumped in between.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "KsRecipe.h"
#include "RecipeViewer.hpp"
#include "core_fixture.hpp"
#include "diag_records.hpp"
#include "kest/Library.hpp"
#include "zr/sim/fault.h"

namespace recipetest {

using kest::KsRecipe::PreviewQueue;
using kest::KsRecipe::RecipeViewer;

constexpr const char* kAuditing = "Auditing/Type : DINT = 1\n";

struct Listener : kest::KsRecipe::IRecipeListener {
  DINT order = 1;
  const char* filter = "*.csv";
  int listings = 0, changes = 0;
  std::vector<std::string> names;
  std::string loaded;
  kest::Status listRecipes(const std::vector<kest::IStorageItem*>& items) override {
    ++listings;
    names.clear();
    for (kest::IStorageItem* i : items) names.push_back(i->name());
    return 0;
  }
  DINT sortOrder() override { return order; }
  const char* fileFilter() override { return filter; }
  void recipesChanged() override { ++changes; }
  void recipeLoaded(const char* name) override { loaded = name; }
};

inline int32_t libraryCount() {
  const int32_t n = kest::KsLibrary::incrementReferenceCount();
  kest::KsLibrary::decrementReferenceCount();
  return n - 1;
}

class Viewer : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ASSERT_EQ(kest::KsLibrary::init(1, "KsRecipeViewerTest"), 0);
    references_ = libraryCount();
    ui_ = makeRegistry("Line1.Recipe.UI", coreRegistry_.get());
    viewer_ = new RecipeViewer(listener_, header_);
    viewerRef_ = Tavik::Pointer<kest::IService>(viewer_);
    ASSERT_EQ(ui_->registerService(viewerRef_, nullptr), 0);
  }
  void TearDown() override {
    ui_->unregisterService(viewerRef_);
    viewerRef_.reset();
    CoreFixture::TearDown();
    kest::KsLibrary::exit(1);
  }
  // The library references taken since SetUp and not given back.
  int32_t libraryReferences() const { return libraryCount() - references_; }
  // Cycles of the screen until `r` ends: its state and status ("2 -1064140790"). The
  // caller's reference, that the record's end gives back, is taken here, as the
  // screen's commands take it.
  std::string run(Result& r, int cycles = 20) {
    kest::KsLibrary::incrementReferenceCount();
    for (int i = 0; i < cycles && !r.isFinished(); ++i) {
      viewer_->cyclic();
      if (core_) core_->cyclic("");
      zr_com_pump_all(20);
    }
    viewer_->cyclic();
    std::string out = std::to_string(r.state()) + " " + std::to_string(r.status());
    r.setIdle();
    return out;
  }
  std::string refresh() {
    Result r;
    EXPECT_EQ(int32_t(viewer_->refreshAsync(&r)), 0);
    return run(r);
  }
  static std::string failedWith(int32_t status) { return "2 " + std::to_string(status); }

  int32_t references_ = 0;
  Listener listener_;
  HeaderInfo header_;
  Tavik::Pointer<kest::IRegistry> ui_;
  RecipeViewer* viewer_ = nullptr;
  Tavik::Pointer<kest::IService> viewerRef_;
};

}  // namespace recipetest
