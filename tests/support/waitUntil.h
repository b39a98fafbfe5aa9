#pragma once
// The one way a test waits for something outside its own thread: an X server or its window
// manager, a window's events, a child process, a socket, a decoder or mixer thread. waitUntil
// polls the condition with a short step and returns as soon as it holds, so a fast machine pays
// nothing for the generous deadline and a loaded one (ctest -j under the sanitizers) still gets
// there. A test never sleeps a fixed time and then checks: it waits for the condition itself.
//
// A pump (running a window's event loop, advancing the simulation, reading a socket) goes inside
// the condition: [&] { pump(); return done(); }. The shell form for script-driven waits is
// tests/support/waitUntil.sh.

#include <chrono>
#include <functional>

namespace TestSupport
{
   /// How long any wait may take before the test gives up: generous, since a verdict must never
   /// depend on how busy the machine is.
   inline constexpr std::chrono::milliseconds kWaitDeadline{30000};
   /// The pause between two looks at the condition.
   inline constexpr std::chrono::milliseconds kWaitStep{5};
}

/// Checks condition until it holds (true) or deadline has passed since the call (false). The
/// condition is checked at least once, and once more after the deadline, so a wait whose last
/// pause overran still sees a condition that came true meanwhile.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = TestSupport::kWaitDeadline,
               std::chrono::milliseconds step = TestSupport::kWaitStep);

/// Runs pump (a window's event loop, the simulation) for the whole time given, with the same
/// step: for letting something settle whose end cannot be seen, never for a verdict.
void keepPumping(const std::function<void()>& pump, std::chrono::milliseconds duration,
                 std::chrono::milliseconds step = TestSupport::kWaitStep);
