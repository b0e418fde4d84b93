#pragma once
// Makes the shape control for a shape record.
#include "ShapeRecord.h"
#include "WinTypes.h"

class CControlUI;

class CDrawFactory {
public:
  // The control for the record's kind laid over a page picture of `imageRect`, disabled,
  // blind to the mouse and tagged with the kind; null (and an error line) for an unknown
  // kind. The caller owns it.
  static CControlUI* CreateDraw(const ShapeRecord& record, const RECT& imageRect);
};
