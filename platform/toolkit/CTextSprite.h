#pragma once
// An outlined text drawn once into a picture of its own, so that text that only moves (the
// bullet chat) costs a copy per frame instead of a new outline.
#include "WinTypes.h"

#include <memory>
#include <string>

class CTextSprite {
public:
  // One line of `text` in `family` at `pixelSize`, outlined with a 1-pixel pen and filled.
  CTextSprite(const std::wstring& text, const std::wstring& family, int pixelSize, DWORD penArgb, DWORD fillArgb);
  ~CTextSprite();
  CTextSprite(const CTextSprite&) = delete;
  CTextSprite& operator=(const CTextSprite&) = delete;

  SIZE GetSize() const;
  // Toolkit internals: the picture (a QImage).
  const void* Picture() const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
