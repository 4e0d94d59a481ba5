// The pose as text: a small JSON document that a person can keep wherever they keep text and paste
// back. Writing and reading are exact: every number is written in the shortest form that reads
// back to the same bits, with no locale involved.
//
// Reading is two steps, each a pure function: ParsePoseText takes the text alone and checks its
// form, its numbers and their bounds; CheckPose compares what it read with the figure types (each
// figure's type, and the sizes that type gives) and checks that every point lies where its
// segment ends. ReadPose does both. Either refuses with one line that says what is wrong and where.
//
// Version 3 holds an animation: a frame rate and 1 to kMaxFrames frames, each a scene as version 2
// holds it, its figures with their identities ("Id").
// Version 2 holds a scene: 0 to kMaxFigures figures of any type at any scale the wheel gives.
// Version 1, which came before scenes, held the window's two figures, the manikin at scale 1.4 and
// the chain at scale 1, and is read as that scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Animation.h"
#include "FigureUnit.h"
#include "Numeric.h"
#include "Scene.h"

/// The clipboard type of a pose, which a paste prefers to plain text.
inline constexpr std::string_view kPoseMimeType = "application/x-stickpose-pose";
/// The "format" member of every pose.
inline constexpr std::string_view kPoseFormatName = "stickpose pose";
/// The newest version read, and what an animation of several frames is written as.
inline constexpr int kPoseFormatVersion = 3;
/// What a scene alone is written as, and a one-frame animation at the first frame rate, so that
/// its text is the one a scene had before there were frames.
inline constexpr int kSceneFormatVersion = 2;

/// Longer texts are refused before they are parsed. A scene of 100 manikins is about 120 KiB. What
/// the clipboard and drops carry.
inline constexpr std::size_t kMaxPoseTextBytes = std::size_t{1} << 20;
/// Longer files are refused before they are read: 10,000 frames of the manikin and the chain,
/// posed and bent, every number at full length, are some 20 MiB; pins and coordinates far off the
/// surface take more. Reading that many frames peaks some 70 MiB above the text (the JSON tree of
/// it, then the frames, which keep some 12 MiB).
inline constexpr std::size_t kMaxAnimationFileBytes = std::size_t{48} << 20;
/// Arrays and objects nested deeper are refused; a pose needs 5 levels.
inline constexpr int kMaxPoseNesting = 16;
/// Angles beyond this many radians are refused. A dragged segment's angle is kept within a turn,
/// but one hanging below it keeps every whole turn its parents made, so a long session can leave
/// angles far beyond one turn; this takes 1.6e8 net turns of a parent, and there a double still
/// resolves 1.2e-7 radians.
inline constexpr double kMaxPoseAngle = 1e9;
/// Bends beyond a full turn are refused: a drag never bends a segment further.
inline constexpr double kMaxPoseBend = static_cast<double>(2 * Pi);
/// A nonzero bend below this many times the larger of 1 and its segment's angle (in radians) is
/// refused as too small; why, in the README's "Numbers".
inline constexpr double kMinPoseBendRatio = 0x1p-38;
static_assert(kMinPoseBendRatio * Pi < kSmallestDragBend,
              "a dragged segment's angle is kept within a turn: its bend always pastes back");

/// How far a point may lie from where its segment ends (SegmentEnd from the start point with the
/// segment's angle, bend and scaled length), relative to the largest of 1 pixel, the start
/// point's coordinates and the length. The program itself leaves ends up to 6e-8 of that away:
/// the scaled length is a float where a figure is placed or scaled and a double where it is
/// dragged, and moving a figure rounds every coordinate. On the surface, where coordinates stay
/// below 340, a point moved by hand by more than 3.4e-4 pixels is caught.
inline constexpr double kPoseEndTolerance = 1e-6;

/// The refusal of a text of `size` bytes, more than a pose may be (kMaxPoseTextBytes).
/// With `atLeast`, `size` is only the least the text is known to hold.
std::string TooLongForAPose(std::size_t size, std::size_t limit = kMaxPoseTextBytes,
                            bool atLeast = false);

/// The pose of one figure as the text gives it.
struct TFigurePose {
  std::uint8_t TypeIndex = 0;
  float Scale = 1;
  std::vector<TRealPoint> Points;
  std::vector<double> Angles;
  std::vector<double> Bends;
  std::vector<TPin> Pins;  ///< in the text's order; none when the text gives no "Pins"
  std::uint32_t Id = 0;    ///< the figure's identity; 0 where the text gives none
};

/// What reading a text gave: the poses, or one line saying what is wrong.
struct TPoseRead {
  /// Versions 1 and 2: the scene's figures.
  std::vector<TFigurePose> Figures;
  /// Version 3: every frame's figures, in order.
  std::vector<std::vector<TFigurePose>> Frames;
  int FrameRate = kFirstFrameRate;  ///< version 3's; the first rate for older versions
  int Version = 0;    ///< the text's version, once ParsePoseText has read it
  std::string Error;  ///< empty when the text is a sound pose
};

/// The scene as text: format, version, and per figure its type index, scale, points as [x, y]
/// pairs, angles and bends, and for a figure with pins its pins as [segment, x, y] triples, the
/// segment counted from 1.
std::string PoseText(const TScene& scene);

/// The animation as text: a scene's text (PoseText, version 2) for one frame at kFirstFrameRate,
/// else version 3 with the rate and every frame, each figure with its identity.
std::string AnimationText(const TAnimation& animation);
/// The same of frames and a rate not (yet) in an animation.
std::string AnimationText(const std::vector<TScene>& frames, int rate);

/// Reads a text as a pose without looking at any figure type: JSON, the format's name, a version
/// this program reads, at most kMaxFigures figures and for every figure the five members with
/// finite numbers within the bounds, its scale within kMinFigureScale .. kMaxFigureScale, and in
/// version 2 its pins if it has them; in version 3 a frame rate within kMinFrameRate ..
/// kMaxFrameRate, 1 to kMaxFrames frames, and identities from 1 to 2^32 - 1 for every figure of
/// every frame or for none. Never throws on any text; refuses texts longer than `limit` unread.
TPoseRead ParsePoseText(std::string_view text, std::size_t limit = kMaxPoseTextBytes);

/// Whether `pose`, read from a text of that version, makes a scene (FigureTypes must hold the
/// built-in types): every figure of a type there is, with as many points, angles and bends as its
/// type has segments, no bend too small for its arc (kMinPoseBendRatio), every end point where
/// its segment ends, and every pin on a segment of its own that reach can move (a pin may lie
/// anywhere: the limb goes to it when its start next moves); for version 1, exactly the manikin at
/// scale 1.4 and then the chain at scale 1. Empty when it does; else the message, after `where`
/// (a frame's "Frame 3, ").
std::string CheckPose(const std::vector<TFigurePose>& pose, int version,
                      const std::string& where = {});

/// ParsePoseText, then CheckPose (on every frame of version 3): the poses, or the message.
TPoseRead ReadPose(std::string_view text, std::size_t limit = kMaxPoseTextBytes);

/// The message of a refused text in two lines: first what the user met, `notAPose` for a text that
/// is no pose at all (followed by how it begins) or `unsound` for a pose that cannot be taken, then
/// the reader's own `error`, which says what is wrong and where.
std::string PoseRefusal(std::string_view text, const std::string& error, std::string_view notAPose,
                        std::string_view unsound);

/// The scene that sound poses make, each figure in clBlack, its pins in segment order, its identity
/// the pose's or, where the poses give none, its place from 1; the poses' arrays are moved into it.
TScene SceneOf(std::vector<TFigurePose>&& poses);

/// The frames a sound read makes: one, its scene, for versions 1 and 2; every frame for version 3.
std::vector<TScene> FramesOf(TPoseRead&& read);
