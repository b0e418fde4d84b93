#pragma once
// The skin's colours, shared by every picture; skins/README.md lists the same values for
// the XML files.
#include <QColor>

namespace palette {

inline const QColor kPrimary{0x2F, 0x80, 0xED};       // actions, selection, links
inline const QColor kPrimaryHover{0x4A, 0x93, 0xF2};
inline const QColor kPrimaryPressed{0x1F, 0x6A, 0xD0};
inline const QColor kTitleBar{0x1F, 0x2D, 0x3D};      // title bar, dark panels
inline const QColor kTitleHover{0x33, 0x44, 0x58};
inline const QColor kTitlePressed{0x15, 0x20, 0x2C};
inline const QColor kBackground{0xF2, 0xF4, 0xF7};    // window background
inline const QColor kPanel{0xFF, 0xFF, 0xFF};         // cards, lists
inline const QColor kBorder{0xE1, 0xE5, 0xEB};
inline const QColor kHover{0xEE, 0xF3, 0xFB};         // light buttons under the mouse
inline const QColor kPressed{0xDD, 0xE7, 0xF7};
inline const QColor kText{0x1F, 0x23, 0x29};
inline const QColor kTextSecondary{0x64, 0x6A, 0x73};
inline const QColor kTextHint{0x8F, 0x95, 0x9E};
inline const QColor kSuccess{0x2E, 0xB8, 0x72};       // live lamp, online
inline const QColor kWarning{0xFF, 0x9F, 0x0A};       // praise, notices
inline const QColor kDanger{0xF0, 0x4A, 0x45};        // close, hang up
inline const QColor kVideoBack{0x26, 0x32, 0x40};     // empty video areas

}  // namespace palette
