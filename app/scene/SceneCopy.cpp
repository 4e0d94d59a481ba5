#include "SceneCopy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// How an element of a vector field goes into doubles and back. Every value a figure holds is a
// double, a float, or a whole number of at most 32 bits, each exact as a double.
constexpr std::size_t Width(const TRealPoint*) { return 2; }
constexpr std::size_t Width(const double*) { return 1; }
constexpr std::size_t Width(const TPin*) { return 3; }

void Put(std::vector<double>& out, const TRealPoint& p) {
  out.push_back(p.X);
  out.push_back(p.Y);
}
void Put(std::vector<double>& out, double d) { out.push_back(d); }
void Put(std::vector<double>& out, const TPin& p) {
  out.push_back(p.Segment);
  Put(out, p.At);
}

void Get(const double*& v, TRealPoint& p) {
  p.X = *v++;
  p.Y = *v++;
}
void Get(const double*& v, double& d) { d = *v++; }
void Get(const double*& v, TPin& p) {
  p.Segment = static_cast<std::uint8_t>(*v++);
  Get(v, p.At);
}

// A field the shape has no room for is a field added to ForEachField without room made for it in
// TFigureShape: no copy may be taken then.
void Fits(std::size_t used, std::size_t room) {
  if (used > room) {
    std::fputs("stickpose: a scene figure has more fields than TFigureShape holds\n", stderr);
    std::abort();
  }
}

// Bytewise, not ==: a pose that differs only in the sign of a zero is a different pose, and a NaN,
// were there one, still equals its own copy.
bool SameBytes(const void* a, const void* b, std::size_t bytes) {
  return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

}  // namespace

std::size_t TFigureShape::Count() const {
  std::size_t n = 0, k = 0;
  const TSceneFigure fields;
  ForEachField(fields, [&](const auto& field) {
    using Field = std::decay_t<decltype(field)>;
    if constexpr (IsVector<Field>::value) {
      n += std::size_t{counts[k++]} * Width(static_cast<const typename Field::value_type*>(nullptr));
    }
  });
  return n;
}

TFigureShape ShapeOf(const TSceneFigure& f) {
  TFigureShape shape;
  std::size_t at = 0, k = 0;
  ForEachField(f, [&](const auto& field) {
    using Field = std::decay_t<decltype(field)>;
    if constexpr (IsVector<Field>::value) {
      Fits(k + 1, shape.counts.size());
      shape.counts[k++] = static_cast<std::uint32_t>(field.size());
    } else {
      Fits(at + sizeof field, shape.singles.size());
      std::memcpy(shape.singles.data() + at, &field, sizeof field);
      at += sizeof field;
    }
  });
  return shape;
}

void AppendValues(const TSceneFigure& f, std::vector<double>& out) {
  ForEachField(f, [&](const auto& field) {
    using Field = std::decay_t<decltype(field)>;
    if constexpr (IsVector<Field>::value) {
      for (const auto& e : field) Put(out, e);
    }
  });
}

bool SameFigure(const TFigureShape& shape, const double* v, const TSceneFigure& f) {
  if (!(shape == ShapeOf(f))) return false;
  bool same = true;
  ForEachField(f, [&](const auto& field) {
    using Field = std::decay_t<decltype(field)>;
    if constexpr (IsVector<Field>::value) {
      using Element = typename Field::value_type;
      const std::size_t n = field.size() * Width(static_cast<const Element*>(nullptr));
      if constexpr (std::is_same_v<Element, TPin>) {
        // A pin's segment is a byte, kept as a double: compared as what it is kept as.
        for (const TPin& p : field) {
          const double kept[3] = {static_cast<double>(p.Segment), p.At.X, p.At.Y};
          same = same && SameBytes(v, kept, sizeof kept);
          v += 3;
        }
      } else {
        static_assert(sizeof(Element) == Width(static_cast<const Element*>(nullptr)) * sizeof(double),
                      "points and doubles are packed as they are kept");
        same = same && SameBytes(v, field.data(), n * sizeof(double));
        v += n;
      }
    }
  });
  return same;
}

void ReadFigure(const TFigureShape& shape, const double* v, TSceneFigure& f) {
  std::size_t at = 0, k = 0;
  ForEachField(f, [&](auto& field) {
    using Field = std::decay_t<decltype(field)>;
    if constexpr (IsVector<Field>::value) {
      field.resize(shape.counts[k++]);
      for (auto& e : field) Get(v, e);
    } else {
      std::memcpy(&field, shape.singles.data() + at, sizeof field);
      at += sizeof field;
    }
  });
}

void TSceneCopy::Reserve(std::size_t figures, std::size_t segments) {
  spans_.reserve(figures);
  // Points, angles, bends and a pin on every segment.
  values_.reserve(figures * ((segments + 1) * 2 + segments * 2 + segments * 3));
}

void TSceneCopy::ReserveFor(const TScene& scene) {
  std::size_t values = 0;
  for (const TSceneFigure& f : scene) values += ShapeOf(f).Count();
  spans_.reserve(scene.size());
  values_.reserve(values);
}

void TSceneCopy::Take(const TScene& scene) {
  spans_.clear();
  values_.clear();
  for (const TSceneFigure& f : scene) {
    spans_.push_back({ShapeOf(f), values_.size()});
    AppendValues(f, values_);
  }
}

bool TSceneCopy::SameShape(const TScene& scene) const {
  if (scene.size() != spans_.size()) return false;
  for (std::size_t f = 0; f < scene.size(); ++f) {
    if (spans_[f].shape.counts != ShapeOf(scene[f]).counts) return false;
  }
  return true;
}

void TSceneCopy::PutBack(TScene& scene) const {
  if (!SameShape(scene)) return;
  for (std::size_t f = 0; f < scene.size(); ++f) ReadFigure(Shape(f), Values(f), scene[f]);
}
