#pragma once

#include "skinmodel.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

// The look shared by every window: colours, fonts and the drawing of the
// common control looks and glyphs.

namespace skingen {

namespace Colour {
// Accents the windows use for their own captions and selections:
// 0x8622B7 and 0x80184F in the program's 0x00BBGGRR notation.
inline const QColor kAccent{0xB7, 0x22, 0x86};
inline const QColor kAccentDeep{0x4F, 0x18, 0x80};
inline const QColor kAccentBright{0xD8, 0x3C, 0xA6};

inline const QColor kBodyTop{0x17, 0x17, 0x1E};
inline const QColor kBodyBottom{0x0C, 0x0C, 0x10};
inline const QColor kTitleTop{0x1F, 0x1F, 0x28};
inline const QColor kTitleBottom{0x15, 0x15, 0x1B};
inline const QColor kFrame{0x34, 0x34, 0x40};
inline const QColor kFrameDark{0x08, 0x08, 0x0B};
inline const QColor kWell{0x09, 0x09, 0x0C};

inline const QColor kSurfaceTop{0x2B, 0x2B, 0x35};
inline const QColor kSurfaceBottom{0x1E, 0x1E, 0x26};
inline const QColor kSurfaceBorder{0x3E, 0x3E, 0x4B};
inline const QColor kHoverTop{0x43, 0x1F, 0x57};
inline const QColor kHoverBottom{0x2A, 0x15, 0x3B};
inline const QColor kDownTop{0x3A, 0x10, 0x5F};
inline const QColor kDownBottom{0x55, 0x1A, 0x86};
inline const QColor kDisabledFill{0x17, 0x17, 0x1C};
inline const QColor kDisabledBorder{0x27, 0x27, 0x2F};

inline const QColor kText{0xEC, 0xEC, 0xF2};
inline const QColor kTextDim{0x9C, 0x9C, 0xAC};
inline const QColor kTextMuted{0x5E, 0x5E, 0x6C};
inline const QColor kGlyph{0xC8, 0xC8, 0xD4};
inline const QColor kGlyphDisabled{0x48, 0x48, 0x54};
} // namespace Colour

// The font the program draws a caption of that cell height with: the skins
// give Windows cell heights (ascent + descent); Qt sizes a font by its em.
QFont CaptionFont(int cellHeight, bool bold);
// A font for text baked into a picture, sized in pixels of em.
QFont BakedFont(int pixelSize, bool bold = false, int letterSpacingPercent = 100);

// The window body: outer frame, body gradient, faint texture.
void PaintBody(QPainter& p, const QPainterPath& shape, const QRect& bounds);
// A title band across the top of a body, ending in an accent line.
void PaintTitleBand(QPainter& p, const QPainterPath& shape, int height);
// The product mark: a small angular emblem.
void PaintLogo(QPainter& p, const QRectF& r, qreal glow = 0.0);
// A sunken frame around a list or an edit field drawn by the program.
void PaintWellFrame(QPainter& p, const QRect& inner);
// A thin rule that fades out at both ends.
void PaintSeparator(QPainter& p, int x1, int x2, int y);
// A section heading baked into a picture, with a short accent mark.
void PaintHeading(QPainter& p, const QPoint& baselineLeft, const QString& text);

// The rounded surface of a push button in one look.
void PaintSurface(QPainter& p, const QRectF& r, State s, qreal radius = 4.0, bool primary = false);
// A glyph centred in a box, in the colour of the look.
void PaintIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& colour);
QColor GlyphColour(State s, bool accentOnHover = true);

// Draws one of the generic looks; false when the look is a window's own.
bool PaintGenericLook(QPainter& p, const Control& c, State s);

// Text baked into a picture.
// `flags` are Qt::AlignmentFlag and Qt::TextFlag values.
void PaintText(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& colour,
               int flags = Qt::AlignLeft | Qt::AlignVCenter);

} // namespace skingen
