#include "shell/gtk/entry.hpp"

#include "app/command_table.hpp"
#include "app/run.hpp"
#include "shell/gtk/context.hpp"
#include "shell/gtk/desktop.hpp"
#include "shell/gtk/plugin.hpp"

namespace qm::desktop {

void run_desktop(int argc, char** argv) {
  // The command line first: a refused option ends the program before anything starts.
  Options options = parse_options(argc, argv);

  // Configuration values, the process TLS profile, the analytics channel and
  // the panic hook, in that order.
  start_process_services();

  Builder builder(std::move(options));
  builder.plugin(make_store_plugin());
  builder.plugin(make_opener_plugin());
  builder.plugin(make_updater_plugin());
  builder.plugin(make_process_plugin());

  register_shared_state(builder.app());
  builder.invoke_handler([](App& app, Invocation inv) { return qm::invoke_handler(app, std::move(inv)); });
  builder.setup(setup);

  auto context = run_context_thread([] { return build_context(embedded_page_assets()); });

  builder.build(std::move(context)).run();
  __builtin_unreachable();
}

}  // namespace qm::desktop
