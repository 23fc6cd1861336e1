// quillmere: the desktop program. Start-up puts the program together in a
// fixed order; the window's event loop then owns the main thread for good.
#include "shell/gtk/entry.hpp"

// process_entry
int main(int argc, char** argv) { qm::desktop::run_desktop(argc, argv); }
