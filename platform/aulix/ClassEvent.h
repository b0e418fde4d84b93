#pragma once
// Events the engine posts as WM_CLASS_COMMAND (wParam = event, lParam = MsgPayload*).
// Array events put the element count in i0 and the first element in p; the engine never
// posts a count below 0 or one that disagrees with the array. Events not listed here
// (5, 28 to 31, 33 to 35) are not posted by this engine.
#include "WinTypes.h"

enum ClassEvent : WPARAM {
  EV_LOGIN_NOTICE = 0,      // i0 = result, s0 = text. 0 or 1: login refused (s0 the reason);
                            // 6: a line for the chat; other: a notice to show
  EV_ROOM_ENTERED = 1,      // no payload fields
  EV_CONNECTION_LOST = 2,   // no payload fields; the engine reconnects by itself
  EV_LIVE_MODE = 3,         // i0 = 1 camera, 2 voice only, 3 desktop, 5, 6
  EV_CLASS_STATE = 4,       // s0 = "0" not started, "1" live, "2" finished, "3" break
  EV_MEMBER_JOINED = 6,     // p = one MemberRecord
  EV_MEMBER_LEFT = 7,       // p = one MemberRecord
  EV_MEMBER_LIST = 8,       // i0 MemberRecords at p
  EV_MEMBER_DETAILS = 9,    // i0 MemberRecords at p
  EV_MEMBER_FLAG = 10,      // p = one MemberRecord, i0 = 0 mic, 1 cam, 2 hand, 3 chat ban; i1 = value
  EV_ONLINE_COUNT = 11,     // U64() = count; pairs (s0, i0) .. (s4, i4) = (user ID, number) until an empty user ID
  EV_PRAISE = 12,           // s0 = name of who praised (may be empty), i0 = total
  EV_CLASS_MUSIC = 13,      // i0 = 1 play / 0 stop, s0 = address
  EV_BOARD_SCROLL = 14,     // s0 = page key, i0 = percent
  EV_CHAT_HISTORY = 15,     // i0 ChatRecords at p; i1 = 1 when it is the question history
  EV_CHAT_MESSAGE = 16,     // i0 = 1 question, p = sender's MemberRecord, s0 = TextFlow, s1 = date and time
  EV_QUIZ = 17,             // i1 = 1 start / 0 end, i0 = question type (1 ABCD, 2 1234, 3 right/wrong,
                            // 5 understood; others have no option texts), i2 = options offered counted
                            // from the first (1..4; 0 = all of the type: four for 1 and 2, two for 3 and 5)
  EV_QUIZ_STATS = 18,       // i0 = answers in total, i1..i4 = answers per option (A/1/对/懂 first);
                            // sent again with the new values after every answer the room counts
  EV_CLASS_INFO = 19,       // i0 = 1: lesson (s0 name, s1 brief, s2 start, s3 end "YYYY-MM-DD HH:MM");
                            // i0 = 0: teacher (s0 photo address, s1 brief, s2 name)
  EV_ATTACHMENT_LIST = 20,  // i0 AttachmentRecords at p
  EV_ATTACHMENT_ADDED = 21, // p = one AttachmentRecord
  EV_ATTACHMENT_REMOVED = 22,  // i0 = attachment ID
  EV_CHAT_SWITCH = 23,      // i0 = 1 chat on / 0 off
  EV_CALL_ANSWERED = 24,    // i0 = 1 video / 0 audio, i1 = opened, s0 = user ID
  EV_INVITATION = 25,       // i0 = 1 invited to interact
  EV_REMOVED = 26,
  EV_VIDEO_STREAM = 27,     // s0 = whose video ("tea"), s1 = stream address, i0 = 1 streaming / 0 not;
                            // the engine plays it itself, the client shows nothing of it          // i0 = 1 logged in elsewhere / 0 sent out, s0 = reason
  EV_GIFT = 32,             // p = one GiftRecord
  EV_TOP_MESSAGE = 36,      // s0 = TextFlow markup; empty hides the bar
  EV_COMMAND = 37,          // i0 = kind: 8 devices (s0 camera, s1 microphone); 9 bullet chat (i1);
                            // 10 send logs; 11 network line (i1); 1, 3, 7 diagnostic text s0;
                            // 2 diagnostic text s0 with s1 local IP, s2 proxy, s3 media gateway.
                            // Diagnostic texts are lines separated by "\n"; the answers to requests
                            // 6 and 7 name the up-stream ("上行") and down-stream ("下行"). For kind 2
                            // this engine fills s1 with this machine's first non-loopback IPv4
                            // address (else IPv6), which the room cannot see
  EV_DOC_SERVERS = 38,      // i0 DocServerRecords at p
  EV_NET_LINES = 39,        // i0 = number of network lines the room offers (may exceed what a
                            // client shows); lines are numbered from 0
  EV_TEXT = 40,             // s0 = a line for the chat
  EV_VOICE_MODE = 41,       // i0 = 1 voice messages on / 0 off
  EV_DOC_LIST = 42,         // i0 DocRecords at p
  EV_DOC_ADDED = 43,        // p = one DocRecord
  EV_DOC_REMOVED = 44,      // s0 = document number
  EV_PENDING_PAGES = 45,    // i0 std::strings (page keys) at p
  EV_SHAPES = 46,           // i0 ShapeRecords at p
  EV_PAGE_CLEARED = 47,     // s0 = page key
  EV_PAGE_SHOWN = 48,       // s0 = page key
  EV_POINTER = 49,          // p = one PointerRecord, i0 = 1 shown / 0 hidden
  EV_BOARD_PAGES = 50,      // i0 = number of whiteboard pages
};

constexpr WPARAM kLastClassEvent = EV_BOARD_PAGES;

// WM_MIC_LEVEL (2925) from a microphone test or a running room: wParam = level 0..lParam,
// lParam = kMicLevelScale.
constexpr long kMicLevelScale = 100;
