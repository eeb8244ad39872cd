#pragma once
// Full-screen video adverts: the one between battles and the rewarded video. On the desktop a
// local stand-in plays a "video" for a few seconds of game time (an overlay of the game draws it
// while Playing() is true) and then reports how it ended; the player may close it early, which
// a rewarded video counts as skipped. One video plays at a time. Main thread only; the time is
// advanced once per frame by the ServiceHost (tests call Advance themselves).
#include <functional>
#include <string>

namespace services {

enum class AdKind { Interstitial, Rewarded };
enum class AdOutcome {
  Completed,    // played to its end
  Skipped,      // closed before its end (a rewarded video earns nothing then)
  Unavailable,  // another video was playing
};

class Advertising {
 public:
  static constexpr double kVideoSeconds = 5.0;
  // A rewarded video may be closed (skipped) at any time, the one between battles only after
  // this long.
  static constexpr double kCloseAfterSeconds = 2.0;

  // Starts a video; `done` runs once when it ends (at once with Unavailable while another plays).
  static void Show(AdKind kind, std::function<void(AdOutcome)> done = nullptr);
  static bool Playing();
  static AdKind PlayingKind();
  // Seconds played of the running video, and its share played (0 when none plays).
  static double Elapsed();
  static double Progress();
  // Whether the player may close the running video now.
  static bool CanClose();
  // The player closes the running video: Completed when it had played to the end, otherwise
  // Skipped (ignored while CanClose is false).
  static void Close();
  // Moves the running video on; at its end it reports Completed.
  static void Advance(double seconds);
  // Videos started in this process, by kind.
  static int Started(AdKind kind);
  // Forgets the running video (its `done` is not called) and the counts.
  static void Reset();
};

std::string AdKindName(AdKind kind);

}  // namespace services
