#pragma once
// The desktop shell: a GTK 3 window hosting the page in WebKitGTK. The page is
// served from memory under app://localhost, local files of the allowed scope
// under asset://localhost, and the page talks to the program through one
// script message handler with reply (docs/bridge.md).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dispatch/app.hpp"
#include "dispatch/commands.hpp"
#include "shell/gtk/context.hpp"
#include "shell/gtk/plugin.hpp"

namespace qm::desktop {

struct Options {
  std::vector<std::string> argv;  // as started, for a restart
  // The program file, resolved at start: once an update has replaced it,
  // the running image's own link names a deleted file.
  std::string executable;
  // Development builds only: let WebKitWebDriver drive the window.
  bool automation = false;
  // Development builds only, for the window tests: the test plug-in, a
  // start address other than the embedded page, and a script file that the
  // page's own world runs at document start, before the page's scripts (the
  // tests' clock of the page's timers).
  bool test_hooks = false;
  std::string start_url;
  std::string page_script;
};

// Reads the command line. Unknown arguments (and the development ones in a
// release build) end the program with a usage line and exit code 2.
Options parse_options(int argc, char** argv);

using InvokeHandler = std::function<bool(App&, Invocation)>;
using SetupRoutine = std::function<void(App&)>;

class Shell;

// Collects what start-up puts into the shell before it is built.
class Builder {
 public:
  explicit Builder(Options options);
  ~Builder();

  // The application handle, for registering state before the shell is built.
  App& app();

  Builder& plugin(std::unique_ptr<Plugin> p);
  Builder& invoke_handler(InvokeHandler handler);
  Builder& setup(SetupRoutine routine);

  // Creates the event loop, the web context, the schemes and the plug-ins.
  // Failure is fatal ("error while running application: ...").
  Shell& build(ApplicationContext context);

 private:
  Shell* shell_;  // lives until the process ends
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Creates window "main", runs set-up, loads the page and runs the event
  // loop. Ends the process with the loop's exit code once the plug-ins are
  // flushed.
  [[noreturn]] virtual void run() = 0;
};

}  // namespace qm::desktop
