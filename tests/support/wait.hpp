#pragma once
// Waiting for a state, not for a time. A test that waits for the program, a
// peer or a file polls for the state itself; the limit is one generous figure
// that only a real fault reaches, so a busy machine never trips it.
#include <chrono>
#include <thread>

namespace qm::test {

// The one overall limit of every wait in the suites.
inline constexpr std::chrono::seconds wait_limit{60};

// Polls `done` until it holds or `limit` has passed; true when it held. The
// poll is short, so a state that comes costs no more than a few milliseconds.
template <class Pred>
bool wait_until(Pred&& done, std::chrono::milliseconds limit = wait_limit,
                std::chrono::nanoseconds poll = std::chrono::milliseconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(poll);
  }
}

}  // namespace qm::test
