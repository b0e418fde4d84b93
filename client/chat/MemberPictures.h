#pragma once
// The skin pictures that stand for a member's membership badge and device, wherever a
// member is shown (chat entries, the member list). Empty: no picture.

// Level 1, 2 or 3; any other level has no badge.
const wchar_t* MemberBadgePicture(int level);
// Device 1, 2, 3 or 5; 0, 4 and others have no icon.
const wchar_t* MemberDevicePicture(int device);
