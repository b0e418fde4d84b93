/*
 * Maps a record's shape type to its control class and gives the new control its tag and
 * display-only state.
 */
#include "CDrawFactory.h"

#include "CDrawArrow.h"
#include "CDrawCircle.h"
#include "CDrawLine.h"
#include "CDrawPath.h"
#include "CDrawRect.h"
#include "CDrawText.h"
#include "CLogFile.h"

namespace {

CControlUI* Make(const ShapeRecord& record, const RECT& imageRect) {
  switch (record.shapeType) {
    case 1: return new CDrawLine(record, imageRect);
    case 2: return new CDrawRect(record, imageRect);
    case 3: return new CDrawPath(record, imageRect);
    case 4: return new CDrawText(record, imageRect);
    case 5: return new CDrawArrow(record, imageRect);
    case 6: return new CDrawCircle(record, imageRect);
    default: return nullptr;
  }
}

}  // namespace

CControlUI* CDrawFactory::CreateDraw(const ShapeRecord& record, const RECT& imageRect) {
  CControlUI* control = Make(record, imageRect);
  // A type outside 1 to 6, say 7, is logged and ends as null, so callers must check the result.
  if (!control) {
    TheLog().Write(3, "CDrawFactory::CreateDraw", "CreateDraw failed. ShapeFactory: %d", static_cast<int>(record.shapeType));
    return nullptr;
  }
  control->SetTag(record.shapeType);
  // Done here as well as in the constructors, so a kind whose constructor leaves it out still
  // ignores the mouse.
  control->SetEnabled(false);
  control->SetMouseEnabled(false);
  return control;
}
