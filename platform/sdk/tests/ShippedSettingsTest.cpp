// The shipped Services.ini points both microblog libraries and their
// programs at the public services, with no application pair of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/ServiceSettings.h"

namespace {

TEST(ShippedSettingsTest, PublicAddressesAndEmptyApplicationPairs) {
  // Only the program folder's copy counts here.
  std::remove((std::string(std::getenv("XDG_CONFIG_HOME")) + "/Ovelle/Services.ini").c_str());
  const struct {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
  } cases[] = {
      {L"Sina", L"Api", L"https://api.t.sina.com.cn"},  {L"Sina", L"Web", L"https://weibo.com"},
      {L"Sina", L"Login", L"https://login.sina.com.cn"}, {L"Sina", L"Home", L"https://weibo.com"},
      {L"Sina", L"AppKey", L""},                         {L"Sina", L"AppSecret", L""},
      {L"Tencent", L"Open", L"https://open.t.qq.com"},   {L"Tencent", L"Api", L"https://open.t.qq.com/api"},
      {L"Tencent", L"Home", L"https://t.qq.com"},        {L"Tencent", L"AppKey", L""},
      {L"Tencent", L"AppSecret", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ServiceSetting(c.section, c.key), c.value) << c.key;
}

}  // namespace
