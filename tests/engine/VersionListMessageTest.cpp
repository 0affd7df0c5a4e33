/*
 * Maps result codes of fetching and checking the version list to the message shown. Codes 0, 8,
 * 12, 14, 16 and -1 give no message, so the run goes on. Several codes share a message: 1 and 2
 * both mean no network, 3 and 7 a failed connection, and 11 and 13 an unreadable script.
 */
#include <gtest/gtest.h>

#include "engine/VersionListMessage.h"

namespace tombal {
namespace {

TEST(VersionListMessageTest, EachCodeHasItsMessageAndOthersGoOn) {
  const struct {
    int code;
    std::optional<MessageKey> message;
  } cases[] = {
      {0, std::nullopt},           {1, MsgErrNoNetwork},         {2, MsgErrNoNetwork},
      {3, MsgErrConnect},          {4, MsgErrWriteFile},         {5, MsgErrHttp},
      {6, MsgErrTransmission},     {7, MsgErrConnect},           {8, std::nullopt},
      {11, MsgErrScriptUnreadable}, {12, std::nullopt},          {13, MsgErrScriptUnreadable},
      {14, std::nullopt},          {15, MsgErrUpdateInfo},       {16, std::nullopt},
      {-1, std::nullopt},
  };
  // The code is streamed so a failure names the case that broke.
  for (const auto& entry : cases) EXPECT_EQ(VersionListMessage(entry.code), entry.message) << "code " << entry.code;
}

}  // namespace
}  // namespace tombal
