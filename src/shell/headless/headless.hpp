#pragma once

namespace qm {

// Runs the stdio host until end of input; never returns.
[[noreturn]] int run_headless();

}  // namespace qm
