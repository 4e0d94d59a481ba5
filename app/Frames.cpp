#include "Frames.h"

#include <algorithm>
#include <vector>

#include "History.h"
#include "SceneWindow.h"

TFrames::TFrames(TSceneWindow& form, TWindowHistory& history) : form_(form), history_(history) {}

TFrames::~TFrames() { timer_.reset(); }

bool TFrames::Run(TCommand what) {
  TAnimation& animation = form_.Animation;
  const std::size_t n = animation.Count(), current = animation.Current();
  const int rate = animation.FrameRate();
  switch (what) {
    case TCommand::kNewFrame:
      if (n >= kMaxFrames) {
        Application->ShowWarning(kAnimationFullMessage);
        break;
      }
      // The same figures, each keeping its identity: the frame after is made from this one.
      history_.ChangeFrames(current + 1, 0, std::vector<TScene>{form_.Figures}, current + 1, rate);
      break;
    case TCommand::kNextFrame:
      if (current + 1 < n) form_.ShowFrame(current + 1);
      break;
    case TCommand::kPreviousFrame:
      if (current > 0) form_.ShowFrame(current - 1);
      break;
    case TCommand::kFirstFrame:
      if (current != 0) form_.ShowFrame(0);
      break;
    case TCommand::kLastFrame:
      if (current + 1 != n) form_.ShowFrame(n - 1);
      break;
    case TCommand::kRemoveFrame:
      if (n > 1) {
        // The frame after it is shown, or the one before it when it was the last.
        history_.ChangeFrames(current, 1, {}, current + 1 < n ? current : current - 1, rate);
      }
      break;
    case TCommand::kFrameEarlier:
      if (current > 0) {
        history_.ChangeFrames(current - 1, 2,
                              {animation.Frame(current), animation.Frame(current - 1)},
                              current - 1, rate);
      }
      break;
    case TCommand::kFrameLater:
      if (current + 1 < n) {
        history_.ChangeFrames(current, 2,
                              {animation.Frame(current + 1), animation.Frame(current)},
                              current + 1, rate);
      }
      break;
    case TCommand::kOnionSkin:
      form_.OnionSkin = !form_.OnionSkin;
      form_.Redraw();
      break;
    case TCommand::kPlay:
      if (Playing()) {
        Stop();
      } else {
        Play();
      }
      break;
    case TCommand::kFasterRate:
      ChangeRate(1);
      break;
    case TCommand::kSlowerRate:
      ChangeRate(-1);
      break;
    case TCommand::kInbetween:
      MakeInbetweens(1, TTiming::kEven);
      break;
    case TCommand::kInbetweens: {
      if (current + 1 >= n) break;
      // Full, no count could be put in: said before asking for one.
      if (n >= kMaxFrames) {
        Application->ShowWarning(kAnimationFullMessage);
        break;
      }
      TInbetweenChoices choices = inbetweens_;
      if (!Files().AskInbetweens(&form_, choices)) break;
      inbetweens_ = choices;
      MakeInbetweens(std::clamp(choices.Count, 1, 100),
                     choices.Ease ? TTiming::kEase : TTiming::kEven);
      break;
    }
    default:
      return false;
  }
  return true;
}

void TFrames::MakeInbetweens(int count, TTiming timing) {
  TAnimation& animation = form_.Animation;
  const std::size_t current = animation.Current();
  if (current + 1 >= animation.Count()) return;
  if (animation.Count() + static_cast<std::size_t>(count) > kMaxFrames) {
    Application->ShowWarning(kAnimationFullMessage);
    return;
  }
  // A figure is the same figure in the next frame by its identity.
  const TScene& next = animation.Frame(current + 1);
  const auto partner = [&](const TSceneFigure& f) -> const TSceneFigure* {
    for (const TSceneFigure& g : next) {
      if (g.Id == f.Id) return &g;
    }
    return nullptr;
  };
  std::vector<TScene> made;
  made.reserve(static_cast<std::size_t>(count));
  for (int k = 1; k <= count; ++k) {
    made.push_back(InbetweenScene(form_.Figures, InbetweenFraction(k, count, timing), partner));
    // A pose a text could not hold would be saved, or copied, and then refused.
    for (const TSceneFigure& f : made.back()) {
      if (!WithinPoseBounds(f)) {
        Application->ShowWarning(kInbetweenTooFarMessage);
        return;
      }
    }
  }
  history_.ChangeFrames(current + 1, 0, std::move(made), current + 1, animation.FrameRate());
}

void TFrames::ChangeRate(int steps) {
  TAnimation& animation = form_.Animation;
  // With one frame there is no strip to show the rate, and a scene's text stays as it was.
  if (Playing() || form_.Held() || animation.Count() < 2) return;
  const int before = animation.FrameRate();
  const long long wanted = static_cast<long long>(before) + steps;
  animation.SetFrameRate(static_cast<int>(
      std::max<long long>(kMinFrameRate, std::min<long long>(kMaxFrameRate, wanted))));
  if (animation.FrameRate() != before) form_.Redraw();
}

void TFrames::Pick(std::size_t i) {
  if (form_.Held()) return;
  if (Playing()) Stop();
  history_.EndRun();
  if (i != form_.Animation.Current()) form_.ShowFrame(i);
}

void TFrames::Play() {
  if (form_.Animation.Count() < 2 || form_.Held()) return;
  start_ = Application->WidgetSet().Now();
  start_frame_ = form_.Animation.Current();
  timer_ = Application->WidgetSet().StartTimer(kPlaybackTick, true, [this] { Tick(); });
}

void TFrames::Stop() { timer_.reset(); }

void TFrames::Tick() {
  const TAnimation& animation = form_.Animation;
  const std::size_t n = animation.Count();
  if (n < 2) {
    Stop();
    return;
  }
  // From the clock, not from the ticks counted: a late tick shows the frame due now, and the
  // frames after it come on their own times.
  using std::chrono::duration_cast;
  using std::chrono::nanoseconds;
  const auto elapsed = duration_cast<nanoseconds>(Application->WidgetSet().Now() - start_).count();
  const long long frames = elapsed < 0 ? 0 : elapsed * animation.FrameRate() / 1000000000LL;
  const std::size_t frame = (start_frame_ + static_cast<std::size_t>(frames % static_cast<long long>(n))) % n;
  if (frame != animation.Current()) form_.ShowFrame(frame);
}
