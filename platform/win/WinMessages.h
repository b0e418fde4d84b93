#pragma once
// Window message numbers shared by the client, the engine stand-ins and the toolkit.
#include "WinTypes.h"

// Standard messages the toolkit delivers to window procedures.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;  // 256
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;  // 513
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;  // 516
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_POWERBROADCAST = 0x0218;  // 536
constexpr UINT WM_USER = 0x0400;

// The toolkit's own: opens font `wParam` of the window's table (CPaintManagerUI::OpenFontsAhead).
constexpr UINT WM_UI_OPENFONT = 0x0390;

// WM_SYSCOMMAND commands.
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;

// WM_ACTIVATE states.
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

// WM_POWERBROADCAST event posted after resume from sleep.
constexpr WPARAM PBT_APMRESUMESUSPEND = 7;

// Messages of the classroom client.
constexpr UINT WM_UPDATE_CHECK = 2048;         // update checker -> class list window
constexpr UINT WM_MAIN_COMMAND = 1124;         // client commands and worker results
constexpr UINT WM_PAGE_DOWNLOADED = 1125;      // page picture downloaded (whiteboard)
constexpr UINT WM_THUMB_DOWNLOADED = 1126;     // thumbnail downloaded (document list)
constexpr UINT WM_VIDEO_AREA_CHANGED = 1128;   // teacher video area changed
constexpr UINT WM_TRAY_NOTIFY = 1129;          // tray icon callback (513 / 516 in lParam)
constexpr UINT WM_MENU_COMMAND = 1130;         // toolkit menu item, command number in wParam
constexpr UINT WM_PICTURE_DOWNLOADED = 1131;   // class list pictures
constexpr UINT WM_DOWNLOAD_IGNORED = 1132;     // downloads whose result is not needed
constexpr UINT WM_VOICE_UPLOADED = 1133;       // voice message uploaded
constexpr UINT WM_BUILD_CLASS_LIST = 1134;     // classroom window -> itself, after its own creation
constexpr UINT WM_SPEAKER_VOLUME = 1135;       // speaker volume read on a worker (wParam, -1 unknown)
constexpr UINT WM_CLASS_COMMAND = 2924;        // classroom engine events 0..50
constexpr UINT WM_MIC_LEVEL = 2925;            // microphone level during a device test
constexpr UINT WM_VOICE_RECORDED = 2926;       // voice recording complete, its file closed
constexpr UINT WM_USER_COMMAND = 3924;         // user web-service results 0..8
