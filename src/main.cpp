// quillmere: the desktop program. Start-up puts the program together in a
// fixed order; the window's event loop then owns the main thread for good.
#include "app/run.hpp"
#include "dispatch/commands.hpp"
#include "shell/gtk/context.hpp"
#include "shell/gtk/desktop.hpp"
#include "shell/gtk/plugin.hpp"

namespace {

[[noreturn]] void run(qm::desktop::Options options) {
  using namespace qm;
  // Configuration values, the process TLS profile, the analytics channel and
  // the panic hook, in that order.
  start_process_services();

  desktop::Builder builder(std::move(options));
  builder.plugin(desktop::make_store_plugin());
  builder.plugin(desktop::make_opener_plugin());
  // The self-updater's place: it comes between the opener and process control.
  builder.plugin(desktop::make_process_plugin());

  register_shared_state(builder.app());
  builder.invoke_handler([](App& app, Invocation inv) { return invoke_handler(app, std::move(inv)); });
  builder.setup(setup);

  auto context = desktop::run_context_thread(
      [] { return desktop::build_context(desktop::embedded_page_assets()); });

  builder.build(std::move(context)).run();
  __builtin_unreachable();
}

}  // namespace

// process_entry
int main(int argc, char** argv) { run(qm::desktop::parse_options(argc, argv)); }
