#include "SceneEditing.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "BuiltinTypes.h"
#include "History.h"
#include "Keyboard.h"
#include "Pins.h"
#include "PoseText.h"
#include "SceneWindow.h"

namespace {

// Where Ctrl+D puts the copy, from the figure copied: down and to the right, on top of it.
constexpr TRealPoint kDuplicateOffset{20, 20};

constexpr std::int64_t kMostWheelParts = std::int64_t{kWheelNotch} * kMostNotches;

}  // namespace

TSceneEditing::TSceneEditing(TSceneWindow& form, TWindowHistory& history)
    : form_(form), history_(history) {}

template <class F>
void TSceneEditing::Apply(F&& change) {
  history_.RecordChange(std::forward<F>(change));
  form_.Redraw();
}

void TSceneEditing::Add(TSceneFigure figure) {
  if (form_.Figures.size() >= kMaxFigures) {
    Application->ShowWarning(kSceneFullMessage);
    return;
  }
  // Another figure than any of any frame, a copy as well.
  figure.Id = form_.Animation.FreshId();
  // Added last, so it is drawn on top of every other.
  Apply([&] { form_.Figures.push_back(std::move(figure)); });
}

bool TSceneEditing::Run(TCommand what, TPoint at) {
  TScene& scene = form_.Figures;
  switch (what) {
    case TCommand::kDuplicate:
      if (const int f = FigureUnder(scene, at); f >= 0) {
        TSceneFigure copy = scene[static_cast<std::size_t>(f)];
        MoveFigure(copy, kDuplicateOffset);
        // A copy the pose text could not hold would be saved, or copied, and then refused.
        if (!WithinPoseBounds(copy)) {
          Application->ShowWarning(kDuplicateTooFarMessage);
          break;
        }
        Add(std::move(copy));
      }
      break;
    case TCommand::kNewManikin:
      Add(NewFigure(ManikinType, kNewManikinScale, at));
      break;
    case TCommand::kNewChain:
      Add(NewFigure(ChainType, 1.0f, at));
      break;
    case TCommand::kRemove:
      if (const int f = FigureUnder(scene, at); f >= 0) {
        Apply([&] { scene.erase(scene.begin() + f); });
      }
      break;
    default:
      return false;
  }
  return true;
}

void TSceneEditing::Wheel(int delta, int x, int y) {
  if (form_.Held()) return;
  // Off the surface the wheel points at no figure, as the keys do there (TImage::PointerPosition):
  // a touchpad's scroll goes on reaching the image after the pointer has left it.
  const bool onSurface =
      x >= 0 && y >= 0 && x < form_.Image1->Width() && y < form_.Image1->Height();
  const int f = onSurface ? FigureUnder(form_.Figures, Point(x, y)) : -1;
  if (f != wheel_figure_) {
    // A turn over another figure, or over none, comes between the notches of a run.
    history_.EndRun();
    wheel_figure_ = f;
    wheel_refusal_said_ = false;
    wheel_parts_ = 0;
    wheel_counting_ = false;
  }
  if (f < 0) return;
  const std::int64_t parts =
      std::clamp(std::int64_t{wheel_parts_} + delta, -kMostWheelParts, kMostWheelParts);
  // Whole notches either way; what is left over waits for the next turn.
  const int notches = static_cast<int>(parts / kWheelNotch);
  wheel_parts_ = static_cast<int>(parts - std::int64_t{notches} * kWheelNotch);
  if (notches == 0) return;
  TSceneFigure& figure = form_.Figures[static_cast<std::size_t>(f)];
  if (!wheel_counting_ || figure.Scale != wheel_scale_) {
    wheel_counting_ = true;
    wheel_base_ = figure.Scale;
    wheel_notches_ = 0;
  }
  // Notches past a bound count too, so that turning back as far gives the start again.
  wheel_notches_ += notches;
  const float scale = ScaleByNotches(
      wheel_base_,
      static_cast<int>(std::clamp<std::int64_t>(wheel_notches_, -kMostNotches, kMostNotches)));
  wheel_scale_ = scale;
  if (scale == figure.Scale) return;
  // A pin far from its end goes further as the figure grows; one the pose text could not hold
  // would be saved, or copied, and then refused. The figure's own points stay near the surface.
  if (!figure.Pins.empty()) {
    TSceneFigure scaled = figure;
    ScaleFigure(scaled, scale);
    if (!WithinPoseBounds(scaled)) {
      // Every notch of a turn would bring a box of its own.
      if (!wheel_refusal_said_) {
        wheel_refusal_said_ = true;
        Application->ShowWarning(kScaleTooFarMessage);
      }
      return;
    }
  }
  // About the root, from the angles and bends, as a scale is set at start-up; pins go along.
  history_.RecordJoinedChange(static_cast<std::size_t>(f), [&] { ScaleFigure(figure, scale); });
  form_.Redraw();
}
