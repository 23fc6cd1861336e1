// The self-updater plug-in: "check", "download", "install" and
// "download_and_install" from the context's "updater" entry. Every command runs
// on a thread of its own, never on the main thread: a check may take 30 s and
// a download 20 minutes. The rules are in shell/updater.
#include <pthread.h>

#include <thread>

#include "base/console.hpp"
#include "settings/settings.hpp"
#include "shell/gtk/context.hpp"
#include "shell/gtk/plugin.hpp"
#include "shell/updater/updater.hpp"

namespace qm::desktop {

namespace {

class UpdaterPlugin final : public Plugin {
 public:
  explicit UpdaterPlugin(std::optional<updater::PublicKey> key) : key_(std::move(key)) {}

  std::string_view name() const override { return "updater"; }

  void attach(Host& host) override {
    Plugin::attach(host);
    updater::Config c;
    const Json& entry = host.context().plugins.contains("updater") ? host.context().plugins.at("updater") : Json();
    if (entry.is_object()) {
      if (auto e = entry.find("endpoints"); e != entry.end() && e->is_array() && !e->empty() && e->front().is_string()) {
        c.endpoint = e->front().get<std::string>();
      }
    }
    c.key = key_;
    c.running_version = host.context().package.version_text;
    c.program = host.program_path();
    c.extra_ca_pem = settings().extra_ca_certificate;
    service_ = std::make_shared<updater::Service>(std::move(c));
  }

  bool handle(std::string_view command, const Json& args, Responder respond) override {
    const std::string cmd(command);
    if (cmd == "check") {
      run(std::move(respond), [s = service_] {
        auto r = s->check();
        return r ? Answer::success(std::move(r).value()) : Answer::failure(r.error());
      });
      return true;
    }
    using Op = Status (updater::Service::*)(std::int64_t);
    Op op = nullptr;
    if (cmd == "download") op = &updater::Service::download;
    if (cmd == "install") op = &updater::Service::install;
    if (cmd == "download_and_install") op = &updater::Service::download_and_install;
    if (!op) return false;
    const auto rid = read_arg<std::int64_t>(cmd, args, "rid");
    run(std::move(respond), [s = service_, op, rid] {
      auto st = ((*s).*op)(rid);
      return st ? Answer::success(nullptr) : Answer::failure(st.error());
    });
    return true;
  }

 private:
  template <class F>
  static void run(Responder respond, F work) {
    try {
      std::thread([respond, work = std::move(work)]() mutable {
        pthread_setname_np(pthread_self(), "updater");
        Answer a = Answer::failure("update failed: internal error");
        try {
          a = work();
        } catch (const std::exception& e) {
          a = Answer::failure(std::string("update failed: ") + e.what());
        }
        respond(std::move(a));
      }).detach();
    } catch (const std::system_error&) {
      respond(Answer::failure("update failed: no thread could be started"));
    }
  }

  std::optional<updater::PublicKey> key_;
  std::shared_ptr<updater::Service> service_;
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin() {
  // A key that is set but unusable is a broken installation: say so at start,
  // as for every other malformed setting, rather than at the first check.
  auto key = updater::configured_key(settings().updater_pubkey);
  if (!key) {
    console_err("quillmere: " + key.error());
    std::_Exit(1);
  }
  return std::make_unique<UpdaterPlugin>(std::move(key).value());
}

}  // namespace qm::desktop
