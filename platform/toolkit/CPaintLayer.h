#pragma once
// A picture that keeps what a control drew until the control says it changed: painting
// many children once and then only copying the result makes repaints of busy controls
// (a page with thousands of shapes) cheap, and partial repaints cheaper still.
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

  // The next Paint draws anew.
  void Invalidate() { m_dirty = true; }
  // Copies the layer onto `rc` at `area` (window coordinates); first redraws it with
  // `draw`, which gets a context over a transparent picture of the area's size in the same
  // coordinates, when it was invalidated, never drawn or `area` changed.
  void Paint(CRenderContext& rc, const RECT& area, const std::function<void(CRenderContext&)>& draw);
  // Drops the picture (its memory) until the next Paint.
  void Release();

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  bool m_dirty = true;
};
