#pragma once
// What every shape control shares: its own copy of the record, the page picture's
// rectangle, the scale from picture pixels to the board, and the pen.
#include "ShapeRecord.h"
#include "WinTypes.h"

class CRenderContext;

class CDraw {
public:
  CDraw(const ShapeRecord& record, const RECT& imageRect);
  virtual ~CDraw() = default;

  // Scale of the board `area` over the page picture; both fall back to 1.0 (with a log
  // line) when the area is too small for the picture.
  void CalcXYScale(const RECT& area);

  const ShapeRecord& Record() const { return m_record; }
  float ScaleX() const { return m_scaleX; }
  float ScaleY() const { return m_scaleY; }
  int PenWidth() const { return m_penWidth; }
  // Everything the shape may touch on the board once placed: a change repaints this much.
  virtual RECT PaintBounds() const = 0;

  // The pen the drawing clients' line widths map to.
  static int PenWidthFor(int lineWidth);
  // Float to integer toward zero, with NaN as 0 and anything beyond the drawable range
  // clamped, so absurd records neither overflow nor make the painter work for nothing.
  static long Trunc(double value);
  // Longest point list a shape keeps; longer ones are thinned out evenly.
  static constexpr size_t kMaxPoints = 16384;

protected:
  // The box of the record on the board (area = the board's rectangle).
  RECT ShapeBox(const RECT& area) const;
  // A point relative to the box, on the board.
  static POINT MapPoint(const RECT& box, const ShapeRecord::Point& point);
  void UsePen(CRenderContext& rc) const;
  // The record's colour as an opaque toolkit colour.
  DWORD Color() const;

  ShapeRecord m_record;
  RECT m_imageRect;
  float m_scaleX = 1.0f;
  float m_scaleY = 1.0f;
  int m_penWidth;
};
