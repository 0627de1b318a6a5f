// The clear call through the loaded module: it returns at once and the history is
// empty once the background job ran (the history list told 0); its statuses without a
// history service and when the job is refused, which leaves no hold on the history.
#include "history/HistoryList.hpp"
#include "history/HistoryService.hpp"
#include "history_fixture.hpp"
#include "vigil_module_fixture.hpp"
#include "zr/sim/fault.h"

namespace vigilmodule {
namespace {

using kest::KsAlarm::HistoryConfiguration;
using kest::KsAlarm::HistoryList;
using kest::KsAlarm::HistoryService;

class Listener final : public kest::KsAlarm::IChangeListener {
 public:
  void onChanged(unsigned long id) override { told.push_back(id); }
  std::vector<unsigned long> told;
};

TEST_F(VigilModule, ClearHistoryEmptiesTheLinkedHistoryInTheBackground) {
  auto clear = sym<DINT (*)(KsComIdentType*)>("KsVigilClearHistory");
  ASSERT_NE(clear, nullptr);
  startCore();
  EXPECT_EQ(clear(&link_), -1);  // a core, but no history block
  EXPECT_EQ(clear(nullptr), ksVIGIL_ERR_KSLINK_NULL);

  HistoryService* history = new HistoryService();
  ASSERT_EQ(history->initialize("Line1", HistoryConfiguration()), 0);
  ASSERT_GE(line1_->registerService(Tavik::Pointer<kest::IService>(history), nullptr), 0);
  HistoryList list;
  Listener listener;
  list.addChangeListener(listener);
  for (int i = 0; i < 3; ++i) history->store(historytest::change("Temp", 2));
  ASSERT_EQ(list.listenTo(*history), 0);
  ASSERT_EQ(list.size(), 3u);
  const int32_t held = history->referenceCount();

  zr_fault_arm("com.post", 1);
  EXPECT_EQ(clear(&link_), ksVIGIL_ERR_ACTIVATION);
  EXPECT_EQ(history->referenceCount(), held);
  zr_com_pump_all(10);
  EXPECT_EQ(list.size(), 3u);

  EXPECT_EQ(clear(&link_), ksVIGIL_NO_ERROR);
  EXPECT_EQ(list.size(), 3u);  // not before the job ran
  zr_com_pump_all(10);
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(listener.told.back(), 0u);
  EXPECT_EQ(history->referenceCount(), held);

  list.stopListening();
  line1_->unregisterService(Tavik::Pointer<kest::IService>(history));
  history->remove();
}

}  // namespace
}  // namespace vigilmodule
