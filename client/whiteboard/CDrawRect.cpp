/*
 * Outlines the control's own rectangle without reading the points here.
 */
#include "CDrawRect.h"

#include "CRenderContext.h"

void CDrawRect::PaintShape(CRenderContext& rc) { rc.DrawRect(m_rcItem); }
