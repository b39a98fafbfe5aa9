#pragma once
// The host layer's automatic-answer switch. While it is on, nothing the engine shows may wait for
// a person: message boxes, dialogs and assertion boxes print their text to stderr and take their
// default answer. It is on when the environment sets ZEMORA_AUTO_ANSWER to anything but "0"
// (tests and CI do), or when a caller turns it on.

namespace Host
{
   /// True when modal interfaces must answer by themselves.
   bool autoAnswer();
   /// Turns the switch on or off for the rest of the run (overrides the environment).
   void setAutoAnswer(bool on);
}
