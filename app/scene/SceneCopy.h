// The scene's copies for the history: every figure of a scene, its shape and its values, in one
// block, bit for bit, so that a scene put back is the scene copied to the last bit. The fields are
// those ForEachField (Scene.h) lists: the whole numbers, floats and colours in the figure's shape,
// the vectors' lengths there too, and the vectors' elements as doubles in the values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Scene.h"

/// What a copy keeps of a figure besides its values: its single fields, bit for bit, and how many
/// elements each of its vectors has.
struct TFigureShape {
  /// The single fields in ForEachField's order, each in its own bytes, packed.
  std::array<unsigned char, 16> singles{};
  /// The length of each vector field, in ForEachField's order.
  std::array<std::uint32_t, 4> counts{};
  /// How many doubles hold the figure's values: a point is two, a pin three (its segment, x, y).
  std::size_t Count() const;
  friend bool operator==(const TFigureShape&, const TFigureShape&) = default;
};

/// The shape of f.
TFigureShape ShapeOf(const TSceneFigure& f);
/// Appends f's values to `out`, as ReadFigure reads them back.
void AppendValues(const TSceneFigure& f, std::vector<double>& out);
/// Whether the values at `v` and the shape are f's, bit for bit.
bool SameFigure(const TFigureShape& shape, const double* v, const TSceneFigure& f);
/// Makes `f` the figure of that shape and those values. A figure whose vectors have the shape's
/// lengths already takes them without allocating.
void ReadFigure(const TFigureShape& shape, const double* v, TSceneFigure& f);

/// Every figure of a scene, its shape and its values, in one block, bit for bit.
class TSceneCopy {
 public:
  /// Makes room for `figures` figures of up to `segments` segments each, pins on all of them
  /// included, so that taking a copy of such figures later allocates nothing.
  void Reserve(std::size_t figures, std::size_t segments);
  /// Makes room for a copy of `scene`, without taking one.
  void ReserveFor(const TScene& scene);
  /// Copies `scene`; allocates only for more figures or values than ever held before.
  void Take(const TScene& scene);
  /// Whether `scene` has as many figures as were copied, each with as many values.
  bool SameShape(const TScene& scene) const;
  /// Writes the copied scene back into `scene`, if it still has the shape copied.
  void PutBack(TScene& scene) const;

  /// How many figures were copied.
  std::size_t Figures() const { return spans_.size(); }
  /// The shape of copied figure c.
  const TFigureShape& Shape(std::size_t c) const { return spans_[c].shape; }
  /// Where the values of copied figure c begin.
  const double* Values(std::size_t c) const { return values_.data() + spans_[c].first; }
  /// Whether copied figure c is scene figure f bit for bit, its shape as well.
  bool Matches(std::size_t c, const TScene& scene, std::size_t f) const {
    return SameFigure(Shape(c), Values(c), scene[f]);
  }

 private:
  struct TSpan {
    TFigureShape shape;
    std::size_t first = 0;  // where its values begin in values_
  };

  std::vector<TSpan> spans_;
  std::vector<double> values_;
};
