#pragma once
// The driver's widget commands, played through the real event system:
//   click {path}             pointer to the object's centre, press, release; one frame runs
//   toggle {path, on}        clicks the toggle when it is not in that state; answers its state
//   drag {from, to}          press on `from`, eight pointer moves to `to` (a frame each), release,
//                            then two frames for the end-of-drag work; answers what was under the
//                            pointer at the release
//   set_text {path, text}    an input field takes the text as if typed and left (value changed,
//                            then end edit); a label takes it as it is
//   text {path}              the text of an input field or label (or of the first label inside)
//   screenshot {file}        writes the current frame as PNG
//   focused {}               the path of the object the keyboard's focus is on, or null
// An object that is hidden, or covered by another at its centre, is an error and nothing is
// pressed. Main thread only.
namespace engine::render {
void RegisterUiDriverCommands();
}
