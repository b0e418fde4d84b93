/*
 * Maps membership levels and device numbers to picture file names; an unlisted number gives an
 * empty string, never null, so callers need no null check.
 */
#include "MemberPictures.h"

const wchar_t* MemberBadgePicture(int level) {
  switch (level) {
    case 1: return L"vip_icon.png";
    case 2: return L"svip_icon.png";
    case 3: return L"vipsvip_icon.png";
    default: return L"";
  }
}

const wchar_t* MemberDevicePicture(int device) {
  switch (device) {
    case 1: return L"ios_icon.png";
    case 2: return L"ipad_icon.png";
    case 3: return L"android_icon.png";
    case 5: return L"weixin.png";
    default: return L"";
  }
}
