#pragma once
// Results the user web service posts as WM_USER_COMMAND (wParam = command, lParam =
// UserPayload*). Every result may instead report an error: error != 0 and s0 the text.
#include "WinTypes.h"

enum UserCommand : WPARAM {
  USER_LOGIN = 0,            // LoginUser: s0 user ID, s1 display name, s2 head picture address,
                             // s3 account name, s4 session token
  USER_MONTH_CLASSES = 1,    // RequestMonthClasses: monthKey, count records (both brands; see `source`)
  USER_ENTER_CLASS = 2,      // EnterClass: s0 = launch string
  USER_LIVE_TIME = 3,        // ReportLiveTime: errors only
  USER_MONTH_CLASSES_MAIN = 4,  // not posted by this service: the month result carries both brands
  USER_ENTER_CLASS_MAIN = 5, // EnterClassMain: s0 = launch string
  USER_ONLINE_TIME = 6,      // ReportOnlineTime: errors only
};

constexpr WPARAM kLastUserCommand = 8;
