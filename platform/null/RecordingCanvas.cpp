/*
 * Turns drawing calls on a canvas into TCanvasCall records in Calls, and a record into text that a
 * test can print. The Do methods build their records with the same functions that tests use for
 * expected calls and pass the pen in effect, so a recorded call and an expected one can be
 * compared with ==. ToString picks the fields to print by the kind of call, and PrintTo sends its
 * result to a stream.
 */
#include "RecordingCanvas.h"

#include <cstdio>
#include <ostream>
#include <utility>

TCanvasCall FillRectCall(TRect rect, TPen pen) {
  // The list fills TCanvasCall by position: the three zeros are Radius, StartAngle and SweepAngle.
  // Unused fields must stay 0, as == compares them too.
  return {TCallKind::FillRect, rect.Left, rect.Top, rect.Right, rect.Bottom, 0, 0, 0, pen, {}};
}

TCanvasCall MoveToCall(std::int32_t x, std::int32_t y, TPen pen) {
  return {TCallKind::MoveTo, x, y, 0, 0, 0, 0, 0, pen, {}};
}

TCanvasCall LineToCall(std::int32_t x, std::int32_t y, TPen pen) {
  return {TCallKind::LineTo, x, y, 0, 0, 0, 0, 0, pen, {}};
}

TCanvasCall EllipseCall(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                        TPen pen) {
  return {TCallKind::Ellipse, x1, y1, x2, y2, 0, 0, 0, pen, {}};
}

TCanvasCall AngleArcCall(std::int32_t x, std::int32_t y, std::uint32_t radius, float startAngle,
                         float sweepAngle, TPen pen) {
  return {TCallKind::AngleArc, x, y, 0, 0, radius, startAngle, sweepAngle, pen, {}};
}

TCanvasCall TextOutCall(std::int32_t x, std::int32_t y, std::string text, TPen pen) {
  TCanvasCall call{TCallKind::TextOut, x, y, 0, 0, 0, 0, 0, pen, {}};
  call.Text = std::move(text);
  return call;
}

TCanvasCall ClipToCall(TRect rect, TPen pen) {
  return {TCallKind::ClipTo, rect.Left, rect.Top, rect.Right, rect.Bottom, 0, 0, 0, pen, {}};
}

TCanvasCall UnclipCall(TPen pen) { return {TCallKind::Unclip, 0, 0, 0, 0, 0, 0, 0, pen, {}}; }

void TRecordingCanvas::DoClipTo(const TRect* rect) {
  // A null rect means that clipping ends, which is recorded as Unclip.
  Calls.push_back(rect != nullptr ? ClipToCall(*rect, Pen) : UnclipCall(Pen));
}

void TRecordingCanvas::DoTextOut(std::int32_t x, std::int32_t y, std::string_view text) {
  Calls.push_back(TextOutCall(x, y, std::string(text), Pen));
}

std::string ToString(const TCanvasCall& c) {
  char text[160];
  // There is no default: a new kind needs its own case, or the return would read a buffer nobody
  // filled.
  switch (c.Kind) {
    case TCallKind::FillRect:
      std::snprintf(text, sizeof text, "FillRect(%d, %d, %d, %d)", c.X1, c.Y1, c.X2, c.Y2);
      break;
    case TCallKind::MoveTo:
      std::snprintf(text, sizeof text, "MoveTo(%d, %d)", c.X1, c.Y1);
      break;
    case TCallKind::LineTo:
      std::snprintf(text, sizeof text, "LineTo(%d, %d)", c.X1, c.Y1);
      break;
    case TCallKind::Ellipse:
      std::snprintf(text, sizeof text, "Ellipse(%d, %d, %d, %d)", c.X1, c.Y1, c.X2, c.Y2);
      break;
    case TCallKind::AngleArc:
      // Nine significant digits tell any two floats apart.
      std::snprintf(text, sizeof text, "AngleArc(%d, %d, %u, %.9g, %.9g)", c.X1, c.Y1, c.Radius,
                    static_cast<double>(c.StartAngle), static_cast<double>(c.SweepAngle));
      break;
    case TCallKind::TextOut:
      // At most 100 bytes of the text are printed, which with two eleven-character numbers still
      // fits the 160-byte buffer.
      std::snprintf(text, sizeof text, "TextOut(%d, %d, \"%.100s\")", c.X1, c.Y1, c.Text.c_str());
      break;
    case TCallKind::ClipTo:
      std::snprintf(text, sizeof text, "ClipTo(%d, %d, %d, %d)", c.X1, c.Y1, c.X2, c.Y2);
      break;
    case TCallKind::Unclip:
      std::snprintf(text, sizeof text, "Unclip()");
      break;
  }
  char pen[48];
  std::snprintf(pen, sizeof pen, " pen %06X/%d", static_cast<unsigned>(c.Pen.Color), c.Pen.Width);
  return std::string(text) + pen;
}

void PrintTo(const TCanvasCall& call, std::ostream* os) { *os << ToString(call); }

void TRecordingCanvas::DoFillRect(const TRect& rect) { Calls.push_back(FillRectCall(rect, Pen)); }

void TRecordingCanvas::DoMoveTo(std::int32_t x, std::int32_t y) {
  Calls.push_back(MoveToCall(x, y, Pen));
}

// The start point is dropped, so lines to the same point with the same pen compare equal wherever
// they began.
void TRecordingCanvas::DoLineTo(TPoint, TPoint to) { Calls.push_back(LineToCall(to.X, to.Y, Pen)); }

void TRecordingCanvas::DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                 std::int32_t y2) {
  Calls.push_back(EllipseCall(x1, y1, x2, y2, Pen));
}

TPoint TRecordingCanvas::DoAngleArc(TPoint, std::int32_t x, std::int32_t y, std::uint32_t radius,
                                    float startAngle, float sweepAngle) {
  Calls.push_back(AngleArcCall(x, y, radius, startAngle, sweepAngle, Pen));
  // Nothing is painted, but the arc's end must still be worked out, as the current position moves
  // there.
  return AngleArcEnd(x, y, radius, startAngle, sweepAngle);
}
