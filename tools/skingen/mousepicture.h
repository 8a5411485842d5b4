#pragma once

#include <QPainter>
#include <QPointF>

#include <array>

namespace skingen {

// The top-down picture of the ten-button mouse, drawn with its top centre at
// `topCentre`. Returns where each button (index 0..9 for buttons 1..10) sits
// on the picture, for the leader lines of the labels.
std::array<QPointF, 10> PaintMouse(QPainter& p, const QPointF& topCentre);

} // namespace skingen
