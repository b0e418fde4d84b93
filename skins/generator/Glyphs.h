#pragma once
// Line icons shared by the windows' pictures. Each glyph draws itself in `color` inside a
// square `box`; the stroke width follows the box, so one glyph serves 16 to 32 pixels.
#include <QColor>
#include <QPainter>
#include <QRectF>

#include <functional>
#include <string>
#include <vector>

#include "CPictureBook.h"

using Glyph = std::function<void(QPainter&, const QRectF& box, const QColor& color)>;

namespace glyph {

void Minimise(QPainter& p, const QRectF& box, const QColor& color);
void Maximise(QPainter& p, const QRectF& box, const QColor& color);
void Restore(QPainter& p, const QRectF& box, const QColor& color);
void Close(QPainter& p, const QRectF& box, const QColor& color);
void Help(QPainter& p, const QRectF& box, const QColor& color);
void Update(QPainter& p, const QRectF& box, const QColor& color);
void Signal(QPainter& p, const QRectF& box, const QColor& color);
void Smile(QPainter& p, const QRectF& box, const QColor& color);
void Microphone(QPainter& p, const QRectF& box, const QColor& color);
void Keyboard(QPainter& p, const QRectF& box, const QColor& color);
void Gear(QPainter& p, const QRectF& box, const QColor& color);
void ThumbUp(QPainter& p, const QRectF& box, const QColor& color);
void Person(QPainter& p, const QRectF& box, const QColor& color);
void ChevronLeft(QPainter& p, const QRectF& box, const QColor& color);
void ChevronRight(QPainter& p, const QRectF& box, const QColor& color);
void ChevronUp(QPainter& p, const QRectF& box, const QColor& color);
void ChevronDown(QPainter& p, const QRectF& box, const QColor& color);
void FullScreen(QPainter& p, const QRectF& box, const QColor& color);
void Monitor(QPainter& p, const QRectF& box, const QColor& color);
void Document(QPainter& p, const QRectF& box, const QColor& color);
void Upload(QPainter& p, const QRectF& box, const QColor& color);
void Film(QPainter& p, const QRectF& box, const QColor& color);
void Note(QPainter& p, const QRectF& box, const QColor& color);
void Search(QPainter& p, const QRectF& box, const QColor& color);
void Speaker(QPainter& p, const QRectF& box, const QColor& color);
void SpeakerMuted(QPainter& p, const QRectF& box, const QColor& color);
void HangUp(QPainter& p, const QRectF& box, const QColor& color);
void Board(QPainter& p, const QRectF& box, const QColor& color);
void Info(QPainter& p, const QRectF& box, const QColor& color);
void Play(QPainter& p, const QRectF& box, const QColor& color);
void Pause(QPainter& p, const QRectF& box, const QColor& color);
void Stop(QPainter& p, const QRectF& box, const QColor& color);

}  // namespace glyph

// Three pictures "<stem>_normal.png", "<stem>_over.png", "<stem>_down.png" of a square
// icon button: the glyph on a transparent, hover and pressed rounded background.
std::vector<PictureRecipe> IconButton(const std::string& stem, int size, Glyph glyph, QColor glyphColor,
                                      QColor hover, QColor pressed, QColor glyphHover = QColor());

// Three pictures "<stem>_normal.png", "<stem>_over.png", "<stem>_down.png" of a filled
// rounded button of `width` × `height` for a text label drawn by the skin.
std::vector<PictureRecipe> FilledButton(const std::string& stem, int width, int height, QColor normal, QColor hover,
                                        QColor pressed, QColor border = Qt::transparent);
