#pragma once
// The lParam of WM_USER_COMMAND. It belongs to the user web service: the window reads it
// and hands it back with CPelora::ResultDone; it stays valid and unchanged until then.
#include "ClassRecord.h"

#include <string>

struct UserPayload {
  const ClassRecord* records = nullptr;  // `count` records (commands 1 and 4)
  std::string s0;  // error text when `error` is not 0; else see UserCommand.h
  std::string s1;
  std::string s2;
  std::string s3;
  std::string s4;
  int error = 0;     // 0 = success
  int count = 0;     // number of records at `records`, never negative
  int monthKey = 0;  // year * 100 + month (commands 1 and 4)
};
