// KsWardenGetData through the loaded module: the statuses of its arguments, the
// preference items and additional data of a user, and values that do not fit the room
// the caller gives.
#include "warden_fixture.hpp"

namespace wardentest {
namespace {

class GetData : public WardenModule {
  const char* extraConfig() override {
    return "[WardenMgmt/Users]\nUser#1/id : STRING = op\nUser#1/lang : STRING = de\nUser#1/unit : STRING = SI\n"
           "User#1/addData/[1]/key : STRING = Ten\nUser#1/addData/[1]/value : STRING = 0123456789\n"
           "User#1/addData/[2]/key : STRING = Wide\n"
           "User#1/addData/[2]/value : STRING = \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n";
  }
};

TEST_F(GetData, ItemsOfAUserAndTheStatusesOfTheCall) {
  struct Case {
    const char* what;
    const char16_t* user;  // null: a null address
    const char16_t* key;
    UDINT size;
    DINT status;
    std::u16string value;  // what the value holds afterwards ("?" untouched)
  } cases[] = {
      {"null user", nullptr, u"Language", 20, ksWARDEN_ERR_NO_USERNAME, u"?"},
      {"null key", u"op", nullptr, 20, ksWARDEN_ERR_PAR_NULL, u"?"},
      {"empty key", u"op", u"", 20, ksWARDEN_GETDATA_NO_KEY, u"?"},
      {"a key the user does not have", u"op", u"Missing", 20, 0, u""},
      {"Language", u"op", u"Language", 20, 0, u"de"},
      {"DisplayUnit", u"op", u"DisplayUnit", 20, 0, u"SI"},
      {"ten characters into nine", u"op", u"Ten", 9, ksWARDEN_GETDATA_TOO_LONG, u"?"},
      {"ten characters into ten", u"op", u"Ten", 10, 0, u"0123456789"},
      {"six two-byte characters into ten", u"op", u"Wide", 10, ksWARDEN_GETDATA_TOO_LONG, u"?"},
      {"a user that does not exist", u"nobody", u"Language", 20, ksWARDEN_ERR_USER_NOT_EXISTING, u"?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<WCHAR_T> user = wide(c.user != nullptr ? c.user : u""), key = wide(c.key != nullptr ? c.key : u"");
    std::vector<WCHAR_T> value = wide(u"?", 30);
    EXPECT_EQ(e_.getData(c.user != nullptr ? user.data() : nullptr, c.key != nullptr ? key.data() : nullptr,
                         value.data(), c.size),
              c.status);
    EXPECT_EQ(text(value.data()), c.value);
  }
  std::vector<WCHAR_T> user = wide(u"op"), key = wide(u"Language");
  EXPECT_EQ(e_.getData(user.data(), key.data(), nullptr, 10), ksWARDEN_ERR_PAR_NULL);
}

}  // namespace
}  // namespace wardentest
