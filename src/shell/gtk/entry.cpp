#include "shell/gtk/entry.hpp"

#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "app/command_table.hpp"
#include "app/run.hpp"
#include "shell/gtk/context.hpp"
#include "shell/gtk/desktop.hpp"
#include "shell/gtk/plugin.hpp"
#include "telemetry/reports.hpp"

namespace qm::desktop {

void run_desktop(int argc, char** argv) {
  // The command line first: a refused option ends the program before anything starts.
  Options options = parse_options(argc, argv);

  // The program is put together on a thread of its own while this one opens
  // the display: neither needs the other, and each takes milliseconds. The
  // display's failure is told only once that thread is through, so a broken
  // settings file or configuration still ends the program first, as it did
  // when all of this ran in turn.
  std::unique_ptr<Builder> builder;
  std::optional<ApplicationContext> context;
  auto assemble = [&] {
    // Configuration values, the process TLS profile, the analytics channel
    // and the panic hook, in that order.
    start_process_services();

    builder = std::make_unique<Builder>(std::move(options));
    builder->plugin(make_store_plugin());
    builder->plugin(make_opener_plugin());
    builder->plugin(make_updater_plugin());
    builder->plugin(make_process_plugin());

    register_shared_state(builder->app());
    builder->invoke_handler([](App& app, Invocation inv) { return qm::invoke_handler(app, std::move(inv)); });
    builder->setup(setup);

    context = run_context_thread([] { return build_context(embedded_page_assets()); });
  };
  std::optional<std::thread> assembly;
  try {
    assembly.emplace(assemble);
  } catch (const std::system_error&) {
    assemble();  // in turn, then
  }
  open_display();
  if (assembly) assembly->join();

  builder->build(std::move(*context)).run();
  __builtin_unreachable();
}

}  // namespace qm::desktop
