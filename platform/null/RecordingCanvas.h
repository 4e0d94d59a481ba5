// A canvas that records the calls made on it, for tests and benchmarks of the core: each call
// with its exact integer and single-precision arguments and the pen in effect, in order.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "Graphics.h"

/// The canvas verbs a recorded call can be.
enum class TCallKind { FillRect, MoveTo, LineTo, Ellipse, AngleArc, TextOut, ClipTo, Unclip };

/// One recorded call. Which fields carry arguments depends on the kind; the others stay 0:
/// FillRect: X1, Y1, X2, Y2 = Left, Top, Right, Bottom. MoveTo, LineTo: X1, Y1.
/// Ellipse: X1, Y1, X2, Y2 as passed. AngleArc: X1, Y1 the centre, Radius, StartAngle and
/// SweepAngle in degrees. TextOut: X1, Y1 and Text. ClipTo: X1, Y1, X2, Y2 as FillRect. Unclip: none.
struct TCanvasCall {
  TCallKind Kind = TCallKind::MoveTo;
  std::int32_t X1 = 0;
  std::int32_t Y1 = 0;
  std::int32_t X2 = 0;
  std::int32_t Y2 = 0;
  std::uint32_t Radius = 0;
  float StartAngle = 0;
  float SweepAngle = 0;
  TPen Pen;  ///< colour and width in effect when the call was made
  std::string Text;  ///< TextOut's text

  friend bool operator==(const TCanvasCall&, const TCanvasCall&) = default;
};

/// Builders for expected calls; the pen defaults to a black pen of width 1.
TCanvasCall FillRectCall(TRect rect, TPen pen = {});
TCanvasCall MoveToCall(std::int32_t x, std::int32_t y, TPen pen = {});
TCanvasCall LineToCall(std::int32_t x, std::int32_t y, TPen pen = {});
TCanvasCall EllipseCall(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                        TPen pen = {});
TCanvasCall AngleArcCall(std::int32_t x, std::int32_t y, std::uint32_t radius, float startAngle,
                         float sweepAngle, TPen pen = {});
TCanvasCall TextOutCall(std::int32_t x, std::int32_t y, std::string text, TPen pen = {});
TCanvasCall ClipToCall(TRect rect, TPen pen = {});
TCanvasCall UnclipCall(TPen pen = {});

/// A call as text, e.g. "AngleArc(100, 132, 32, 90, -90) pen 000000/3"; angles are written with
/// enough digits to tell every single-precision value apart.
std::string ToString(const TCanvasCall& call);
/// Lets test frameworks print calls.
void PrintTo(const TCanvasCall& call, std::ostream* os);

/// Paints nothing; keeps every call in Calls. The current position follows the calls as on any
/// canvas, an arc leaving it on the arc's last point.
class TRecordingCanvas : public TCanvas {
 public:
  std::vector<TCanvasCall> Calls;

 protected:
  void DoFillRect(const TRect& rect) override;
  void DoMoveTo(std::int32_t x, std::int32_t y) override;
  void DoLineTo(TPoint from, TPoint to) override;
  void DoEllipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  TPoint DoAngleArc(TPoint from, std::int32_t x, std::int32_t y, std::uint32_t radius,
                    float startAngle, float sweepAngle) override;
  void DoTextOut(std::int32_t x, std::int32_t y, std::string_view text) override;
  void DoClipTo(const TRect* rect) override;
};
