#pragma once
// Drawing for controls and custom painting: lines, frames, fills, pictures, text and markup.
// Shapes use the current pen; anti-aliasing is off until switched on. Rectangles are
// right/bottom exclusive, like everything else in the toolkit.
#include "WinTypes.h"

#include <memory>
#include <string>
#include <vector>

class CPaintManagerUI;
class QLine;
class CTextSprite;
class QPainter;
class QRect;
template <typename T>
class QVector;

class CRenderContext {
public:
  // The painter stays the caller's and must outlive the context.
  CRenderContext(QPainter& painter, CPaintManagerUI* manager);
  ~CRenderContext();
  CRenderContext(const CRenderContext&) = delete;
  CRenderContext& operator=(const CRenderContext&) = delete;

  CPaintManagerUI* GetManager() const { return m_pManager; }
  QPainter& Painter() { return m_painter; }

  void SetPen(int width, DWORD argb);
  int GetPenWidth() const { return m_nPenWidth; }
  DWORD GetPenColor() const { return m_dwPenColor; }
  void SetAntiAlias(bool on);
  bool IsAntiAlias() const { return m_bAntiAlias; }

  void DrawLine(int x1, int y1, int x2, int y2);
  void DrawPolyline(const std::vector<POINT>& points);
  // Outline inside `rc`: the stroke never leaves the rectangle.
  void DrawRect(const RECT& rc);
  void DrawRoundRect(const RECT& rc, int cornerWidth, int cornerHeight);
  void DrawEllipse(const RECT& rc);
  void FillRect(const RECT& rc, DWORD argb);
  void FillEllipse(const RECT& rc, DWORD argb);

  // Picture from the window's cache, stretched to `dest`; `source` picks a part. False
  // when the picture does not load (nothing is drawn).
  bool DrawImage(const std::wstring& name, const RECT& dest, const RECT* source = nullptr);
  // Plain text with a font of the window's table (-1: default) and DT_* style flags; it wraps
  // (DT_WORDBREAK without DT_SINGLELINE) and measures like the markup.
  void DrawText(const std::wstring& text, const RECT& rc, DWORD argb, int font, unsigned style);
  SIZE MeasureText(const std::wstring& text, int font, int width, unsigned style);
  // Markup text (labels' showhtml) laid out at the rectangle's width.
  void DrawMarkup(const std::wstring& markup, const RECT& rc, DWORD argb, int font, unsigned style);
  // Anti-aliased outlined text, as the flying-text overlay paints it.
  void DrawTextPath(const std::wstring& text, const RECT& rc, const std::wstring& family, int pixelSize,
                    DWORD penArgb, DWORD fillArgb, unsigned style);
  // One-line size of a text in a font family (a missing family falls back to the default).
  static SIZE MeasureTextPath(const std::wstring& text, const std::wstring& family, int pixelSize);

  // Where a block of `size` goes inside `rc` under the DT_* alignment flags.
  static POINT AlignIn(const RECT& rc, SIZE size, unsigned style);
  // A text drawn before into its own picture, its top-left corner at `at`.
  void DrawSprite(const CTextSprite& sprite, POINT at);

  void PushClip(const RECT& rc);
  void PopClip();

private:
  void ApplyPen();
  bool UseFilledStrokes() const;
  void FillSegment(int x1, int y1, int x2, int y2);
  void AddSegmentLines(int x1, int y1, int x2, int y2, QVector<QLine>& lines, QVector<QRect>& joints) const;
  QRect JointRect(int x, int y) const;
  void DrawThinLines(const QVector<QLine>& lines, const QVector<QRect>& joints);

  QPainter& m_painter;
  CPaintManagerUI* m_pManager;
  int m_nPenWidth = 1;
  DWORD m_dwPenColor = 0xFF000000;
  bool m_bAntiAlias = false;
  int m_nClipDepth = 0;
};
