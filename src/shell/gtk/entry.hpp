#pragma once
// The desktop host's one entry: the program's `main` needs nothing else of
// the window, its bridge or its plug-ins.

namespace qm::desktop {

// Start-up in its fixed order, then the window's event loop, which owns the
// main thread for good; never returns.
[[noreturn]] void run_desktop(int argc, char** argv);

}  // namespace qm::desktop
