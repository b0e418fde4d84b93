#pragma once
// A picture that keeps what a control drew until the control says it changed: painting
// many children once and then only copying the result makes repaints of busy controls
// (a page with thousands of shapes) cheap, and partial repaints cheaper still. A change
// to one child redraws only the rectangles it touched.
#include "WinTypes.h"

#include <functional>
#include <memory>

class CRenderContext;

class CPaintLayer {
public:
  CPaintLayer();
  ~CPaintLayer();
  CPaintLayer(const CPaintLayer&) = delete;
  CPaintLayer& operator=(const CPaintLayer&) = delete;

  // The next Paint draws everything anew.
  void Invalidate() { m_dirty = true; }
  // The next Paint draws anew inside `rc` (window coordinates) and keeps the rest.
  void Invalidate(const RECT& rc);
  // Copies the layer onto `rc` at `area` (window coordinates). Before, it redraws the layer
  // with `draw` when it was invalidated, never drawn or `area` changed: `draw` gets a
  // context over a transparent picture of the area's size in the same coordinates, clipped
  // to what is redrawn, and the rectangle around it (children outside it may be skipped).
  void Paint(CRenderContext& rc, const RECT& area,
             const std::function<void(CRenderContext&, const RECT& redrawn)>& draw);
  // Drops the picture (its memory) until the next Paint.
  void Release();

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  bool m_dirty = true;
};
