// How far a point lies from what a figure paints: its lines, arcs and discs at their pen widths,
// measured on the very calls that Draw makes, so that "near a figure" means near what the user
// sees. Distances are in surface pixels between integer pixel positions, as the canvas takes them.
#pragma once

#include <cstdint>

#include "FigureUnit.h"
#include "Graphics.h"

/// The distance from P to the stroke of a pen `penWidth` pixels wide (0 paints one pixel wide)
/// along the line from A to B with round ends: 0 on the stroke, else how far beyond its edge.
double DistanceToLine(TPoint P, TPoint A, TPoint B, std::int32_t penWidth);

/// The same for the arc that AngleArc draws about (x, y) with that radius, from startAngle through
/// sweepAngle (degrees, counterclockwise on the screen); a sweep of a full turn or more is the
/// whole circle. Not the line AngleArc draws to the arc's first point.
double DistanceToArc(TPoint P, std::int32_t x, std::int32_t y, std::uint32_t radius,
                     float startAngle, float sweepAngle, std::int32_t penWidth);

/// The same for the disc that Ellipse paints between the two corners: its inside, filled by the
/// brush, counts as on it, and its outline is drawn with the pen centred on it.
double DistanceToDisc(TPoint P, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      std::int32_t penWidth);

/// The distance from P to the nearest stroke that `figure.Draw(canvas, 1)` paints: 0 on one, and
/// infinity for a figure that paints none (its segments all have width 0). Handles are not
/// strokes.
double StrokeDistance(const TFigure& figure, TPoint P);
