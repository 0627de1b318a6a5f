// The two paged lists of the user-manager screen and their detail displays: the pager
// that turns the list's buttons, a changed total and the manager's update counter into
// an offset, a cursor row and a new query; the commands that query the users and the
// roles from the offset into the page (and the role names into the selection list of
// the user dialogs and the screen's RoleInfo); and the commands that fill the details
// of the selected user and role.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include "KsWarden.h"
#include "kest/user/Manager.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "ui/Command.hpp"
#include "ui/RoleInfo.hpp"

namespace kest {
namespace User {
namespace UserIf {

// A right as the screen shows it: 0 to 4 as they are, anything else "none".
inline KsWardenAccessRightEnum shownRight(uint32_t right) {
  return right <= ksWARDEN_ACCESS_FULL ? static_cast<KsWardenAccessRightEnum>(right) : ksWARDEN_ACCESS_NONE;
}

// One list's paging. Rows, offsets and totals are signed: a blank row above the page
// makes the selected page row −1.
struct Pager {
  Pager(int32_t pageSize, int32_t scrollWindow, int32_t blankRows)
      : page(pageSize), window(scrollWindow), lower(pageSize - scrollWindow - 1), capacity(pageSize + blankRows),
        blank(blankRows) {}

  // The last row of the page (0 for an empty list).
  int32_t lastRow() const {
    if (total <= 0) return 0;
    const int32_t visible = total - offset < page ? total - offset : page;
    return visible > 0 ? visible - 1 : 0;
  }
  int32_t maxOffset() const { return total > page ? total - page : 0; }

  // One pass over the list's outputs and buttons; TRUE when the list must be queried
  // again (its command started). `counter` is the manager's update counter of the list.
  template <class List>
  bool pass(List& list, uint32_t counter);

  template <class List>
  void showRange(List& list) const;

  // TRUE when a pass would change nothing and query nothing: the total as shown, no
  // button, no refresh due, the manager's counter as read.
  template <class List>
  bool quiet(const List& list, uint32_t managerCounter) const {
    return total == lastTotal && !refresh && !anyButton(list) && managerCounter == counter;
  }
  // Whether one of the four buttons is set (they lie side by side: one load).
  template <class List>
  static bool anyButton(const List& list) {
    static_assert(offsetof(List, StepUp) == offsetof(List, PageUp) + 1 &&
                      offsetof(List, PageDown) == offsetof(List, PageUp) + 2 &&
                      offsetof(List, StepDown) == offsetof(List, PageUp) + 3 && sizeof list.PageUp == 1,
                  "the buttons are four bytes side by side");
    uint32_t buttons;
    std::memcpy(&buttons, &list.PageUp, sizeof buttons);
    return buttons != 0;
  }

  int32_t offset = 0;
  int32_t cursor = 0;
  int32_t page;
  bool refresh = true;
  int32_t window;
  int32_t lower;
  int32_t lastTotal = 0;
  int32_t capacity;
  int32_t total = 0;
  int32_t blank;
  uint32_t counter = 0;  // the manager's counter the list was last read at
};

class CommandUserDetail final : public WithoutDialog<CommandMgrReadBase> {
 public:
  CommandUserDetail(KsWardenMgrUIUserListType* list, KsWardenMgrUIUserInfoType* info, const RoleInfo* roles)
      : list_(list), info_(info), roles_(roles) {}
  int32_t execute() override;

 private:
  llvm::SmallString<64> name_;
  KsWardenMgrUIUserListType* list_;
  KsWardenMgrUIUserInfoType* info_;
  const RoleInfo* roles_;
};

class CommandUpdateUserList final : public WithoutDialog<CommandMgrReadBase> {
 public:
  CommandUpdateUserList(KsWardenMgrUIUserListType* list, CommandUserDetail* detail, int32_t pageSize,
                        int32_t scrollWindow)
      : list_(list), detail_(detail), pager_(pageSize, scrollWindow, 0) {}
  int32_t execute() override;
  ICommand* cmdOk() override { return detail_; }

  Pager& pager() { return pager_; }
  uint32_t managerCounter() {
    return own_ != nullptr ? own_->userUpdateCount() : manager_ ? manager_->userUpdateCount() : 0u;
  }

 private:
  int32_t query_();

  KsWardenMgrUIUserListType* list_;
  CommandUserDetail* detail_;
  Pager pager_;
};

class CommandRoleDetail final : public WithoutDialog<CommandMgrReadBase> {
 public:
  CommandRoleDetail(KsWardenMgrUIRoleListType* list, KsWardenMgrUIRoleInfoType* info) : list_(list), info_(info) {}
  int32_t execute() override;

 private:
  KsWardenMgrUIRoleListType* list_;
  KsWardenMgrUIRoleInfoType* info_;
};

class CommandRoleList final : public WithoutDialog<CommandMgrReadBase> {
 public:
  CommandRoleList(KsWardenMgrUIRoleListType* list, KsWardenMgrUIRoleSelectType* select, RoleInfo* roles,
                  CommandRoleDetail* detail, int32_t pageSize, int32_t scrollWindow)
      : list_(list), select_(select), roles_(roles), detail_(detail), pager_(pageSize, scrollWindow, 1) {}
  int32_t execute() override;
  ICommand* cmdOk() override { return detail_; }

  Pager& pager() { return pager_; }
  uint32_t managerCounter() {
    return own_ != nullptr ? own_->roleUpdateCount() : manager_ ? manager_->roleUpdateCount() : 0u;
  }

 private:
  KsWardenMgrUIRoleListType* list_;
  KsWardenMgrUIRoleSelectType* select_;
  RoleInfo* roles_;
  CommandRoleDetail* detail_;
  Pager pager_;
};

// ---- the pager's pass ----

template <class List>
void Pager::showRange(List& list) const {
  if (total > 0) {
    const float t = static_cast<float>(total);
    list.RangeEnd = 100.0f * static_cast<float>(total - offset) / t;
    list.RangeStart = total - offset >= page ? 100.0f * static_cast<float>(total - offset - page) / t : 0.0f;
  } else {
    list.RangeStart = 100.0f;
    list.RangeEnd = 0.0f;
  }
}

template <class List>
bool Pager::pass(List& list, uint32_t managerCounter) {
  if (total != lastTotal) {
    bool adjusted = false;
    if (offset != 0) {
      if (offset > maxOffset()) {
        offset = maxOffset();
        adjusted = true;
      }
      if (offset < 0) {
        offset = 0;
        adjusted = true;
      }
    }
    showRange(list);
    lastTotal = total;
    list.MaxSelection = static_cast<UINT>(lastRow() + blank);
    if (list.SelectedIndex > list.MaxSelection) list.SelectedIndex = list.MaxSelection;
    if (adjusted) return true;
  }

  const int32_t row = static_cast<int32_t>(list.SelectedIndex) - blank;
  int32_t next = offset;
  bool target = false;
  int32_t t = 0;
  auto aim = [&](int32_t to) {
    t = to;
    target = true;
  };
  if (list.PageUp) {
    if (row <= window) {
      if (next > 0) {
        next -= lower;
        aim(row);
      } else if (row != 0) {
        aim(0);
      }
    } else {
      aim(window);
    }
  }
  if (list.StepUp) {
    if (row > window) {
      aim(row - 1);
    } else if (next >= 1) {
      next -= 1;
      aim(row);
    } else if (row != 0) {
      aim(0);
    }
  }
  if (list.PageDown) {
    if (row >= lower) {
      if (next < total - page) {
        next += lower;
        aim(row);
      } else if (row < page - 1) {
        aim(row + 1);
      }
    } else {
      aim(lower);
    }
  }
  if (list.StepDown) {
    if (row >= lower) {
      if (next < total - page) {
        next += 1;
        aim(row);
      } else if (row < page - 1) {
        aim(row + 1);
      }
    } else {
      aim(row + 1);
    }
  }
  list.PageUp = 0;
  list.StepUp = 0;
  list.PageDown = 0;
  list.StepDown = 0;

  const bool moved = target;
  if (target) cursor = t < lastRow() ? t : lastRow();
  auto select = [&] {
    const int32_t index = blank + cursor;
    list.SelectedIndex = static_cast<UINT>(index > 0 ? index : 0);
  };
  if (next == offset && !refresh) {
    if (moved) select();
    return managerCounter != counter;
  }
  offset = next < 0 ? 0 : (next > maxOffset() ? maxOffset() : next);
  showRange(list);
  refresh = false;
  list.MaxSelection = static_cast<UINT>(lastRow() + blank);
  select();
  return true;
}

}  // namespace UserIf
}  // namespace User
}  // namespace kest
