// The key-value store plug-in: one in-memory store per file of the
// application-data directory, written 100 ms after the last change, and once
// more before the process ends. File work runs on the blocking pool; the
// stores themselves are only touched on the main thread.
#include <glib.h>

#include <boost/asio/post.hpp>

#include <map>
#include <mutex>

#include "base/console.hpp"
#include "runtime/runtime.hpp"
#include "shell/gtk/plugin.hpp"
#include "shell/gtk/store_file.hpp"

namespace qm::desktop {

namespace {

constexpr guint default_save_delay_ms = 100;

struct Store {
  std::string name;
  std::filesystem::path path;
  Json data = Json::object();
  Json defaults = Json::object();
  bool auto_save = true;
  guint delay_ms = default_save_delay_ms;
  MainTimers::Id timer = 0;

  // Writes of one store never overlap and never go back in time: each
  // snapshot has a number, and the writer skips one older than the last it
  // wrote.
  std::uint64_t version = 0;  // bumped by every change
  std::uint64_t queued = 0;   // newest version handed to a writer
  struct Disk {
    std::mutex mutex;
    std::uint64_t written = 0;
  };
  std::shared_ptr<Disk> disk = std::make_shared<Disk>();

  bool dirty() const { return version > queued; }
};

Status write_version(const std::shared_ptr<Store::Disk>& disk, const std::filesystem::path& path, std::uint64_t version,
                     const std::string& text) {
  std::lock_guard lock(disk->mutex);
  if (version <= disk->written) return ok_status();
  auto s = write_store_file(path, text);
  if (s) disk->written = version;
  return s;
}

class GlibTimers final : public MainTimers {
 public:
  Id start(std::chrono::milliseconds after, std::function<void()> fn) override {
    using Fn = std::function<void()>;
    return g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(after.count()),
        +[](gpointer f) -> gboolean {
          (*static_cast<Fn*>(f))();
          return G_SOURCE_REMOVE;
        },
        new Fn(std::move(fn)), +[](gpointer f) { delete static_cast<Fn*>(f); });
  }
  void cancel(Id id) override { g_source_remove(static_cast<guint>(id)); }
};

class StorePlugin final : public Plugin {
 public:
  explicit StorePlugin(std::shared_ptr<MainTimers> timers) : timers_(std::move(timers)) {}

  std::string_view name() const override { return "store"; }

  bool handle(std::string_view command, const Json& args, Responder respond) override {
    const std::string cmd(command);
    if (cmd == "load") {
      load(cmd, args, std::move(respond));
      return true;
    }
    if (cmd == "get_store") {
      auto path = read_arg<std::string>(cmd, args, "path");
      auto it = stores_.find(path);
      respond(Answer::success(it == stores_.end() ? Json(nullptr) : Json(rid_for(path))));
      return true;
    }
    static const char* const with_rid[] = {"get",    "set",  "has",     "delete", "clear",  "reset", "keys",
                                           "values", "entries", "length", "reload", "save",  "close"};
    bool known = false;
    for (const char* c : with_rid) known = known || cmd == c;
    if (!known) return false;
    auto rid = read_arg<std::int64_t>(cmd, args, "rid");
    auto rit = rids_.find(rid);
    if (rit == rids_.end()) {
      respond(Answer::failure("store not found: resource " + std::to_string(rid) + " is not open"));
      return true;
    }
    Store& s = *stores_.at(rit->second);

    if (cmd == "get") {
      auto key = read_arg<std::string>(cmd, args, "key");
      auto it = s.data.find(key);
      respond(Answer::success(it == s.data.end() ? Json::array({nullptr, false}) : Json::array({*it, true})));
    } else if (cmd == "set") {
      auto key = read_arg<std::string>(cmd, args, "key");
      Json value = read_arg<std::optional<Json>>(cmd, args, "value").value_or(nullptr);
      s.data[key] = std::move(value);
      changed(s);
      respond(Answer::success(nullptr));
    } else if (cmd == "has") {
      respond(Answer::success(s.data.contains(read_arg<std::string>(cmd, args, "key"))));
    } else if (cmd == "delete") {
      bool existed = s.data.erase(read_arg<std::string>(cmd, args, "key")) > 0;
      if (existed) changed(s);
      respond(Answer::success(existed));
    } else if (cmd == "clear") {
      s.data = Json::object();
      changed(s);
      respond(Answer::success(nullptr));
    } else if (cmd == "reset") {
      s.data = s.defaults;
      changed(s);
      respond(Answer::success(nullptr));
    } else if (cmd == "keys" || cmd == "values" || cmd == "entries") {
      Json out = Json::array();
      for (const auto& [k, v] : s.data.items()) {
        if (cmd == "keys") out.push_back(k);
        if (cmd == "values") out.push_back(v);
        if (cmd == "entries") out.push_back(Json::array({k, v}));
      }
      respond(Answer::success(std::move(out)));
    } else if (cmd == "length") {
      respond(Answer::success(s.data.size()));
    } else if (cmd == "save") {
      save(s, std::move(respond));
    } else if (cmd == "reload") {
      reload(s, std::move(respond));
    } else if (cmd == "close") {
      // The page lets go of its handle; the store stays, and what it holds
      // reaches the disk now.
      rids_.erase(rit);
      if (s.dirty()) save(s, nullptr);
      respond(Answer::success(nullptr));
    }
    return true;
  }

  void flush() override {
    for (auto& [name, s] : stores_) {
      if (s->timer) {
        timers_->cancel(s->timer);
        s->timer = 0;
      }
      if (s->version == 0) continue;  // never changed since it was read
      s->queued = s->version;
      // Waits for a write in flight, then writes the newest state unless
      // that write already had it.
      auto st = write_version(s->disk, s->path, s->version, json::dump(s->data));
      if (!st) console_err("[store] " + st.error());
    }
  }

 private:
  std::int64_t rid_for(const std::string& name) {
    for (const auto& [rid, n] : rids_) {
      if (n == name) return rid;
    }
    std::int64_t rid = next_rid_++;
    rids_[rid] = name;
    return rid;
  }

  void load(const std::string& cmd, const Json& args, Responder respond) {
    auto path = read_arg<std::string>(cmd, args, "path");
    Json options = read_arg<std::optional<Json>>(cmd, args, "options").value_or(Json::object());
    if (!valid_store_name(path)) {
      respond(Answer::failure("invalid store file name: only a bare name ending in .json is allowed"));
      return;
    }
    if (stores_.count(path)) {
      respond(Answer::success(rid_for(path)));
      return;
    }
    Json defaults = Json::object();
    bool auto_save = true;
    guint delay = default_save_delay_ms;
    if (options.is_object()) {
      if (auto d = options.find("defaults"); d != options.end() && d->is_object()) defaults = *d;
      if (auto a = options.find("autoSave"); a != options.end()) {
        if (a->is_boolean()) auto_save = a->get<bool>();
        if (a->is_number_unsigned()) delay = static_cast<guint>(std::min<std::uint64_t>(a->get<std::uint64_t>(), 60000));
      }
    }
    auto dir = host_->app().app_data_dir();
    if (!dir) {
      respond(Answer::failure("failed to resolve app data dir"));
      return;
    }
    const auto file = *dir / path;
    // Two loads of one file before the first has read it share that read.
    auto& waiting = loading_[path];
    waiting.push_back(std::move(respond));
    if (waiting.size() > 1) return;
    boost::asio::post(rt::Runtime::get().blocking_executor(), [this, file, path, defaults, auto_save, delay] {
      std::error_code ec;
      std::filesystem::create_directories(file.parent_path(), ec);
      remove_stale_temporaries(file);
      auto read = read_store_file(file);
      host_->post([this, file, path, defaults, auto_save, delay, read = std::move(read)]() mutable {
        auto waiters = std::move(loading_[path]);
        loading_.erase(path);
        if (!read) {
          for (auto& r : waiters) r(Answer::failure(read.error()));
          return;
        }
        if (read->kind == StoreFileRead::Kind::moved_aside) {
          console_err("[store] " + path + " was not a JSON object; moved it aside to " +
                      read->moved_to.filename().string() + " and started empty");
        }
        auto s = std::make_unique<Store>();
        s->name = path;
        s->path = file;
        s->defaults = defaults;
        s->data = defaults;
        for (auto& [k, v] : read->data.items()) s->data[k] = v;
        s->auto_save = auto_save;
        s->delay_ms = delay;
        stores_[path] = std::move(s);
        const auto rid = rid_for(path);
        for (auto& r : waiters) r(Answer::success(rid));
      });
    });
  }

  void changed(Store& s) {
    ++s.version;
    if (!s.auto_save) return;
    // Each change starts the wait again: one write once the page is quiet.
    if (s.timer) timers_->cancel(s.timer);
    s.timer = timers_->start(std::chrono::milliseconds(s.delay_ms), [this, name = s.name] {
      auto it = stores_.find(name);
      if (it == stores_.end()) return;
      it->second->timer = 0;
      try {
        save(*it->second, nullptr);
      } catch (const std::exception& e) {
        // Nothing may leave a GLib callback; the store stays dirty and the
        // flush at the end writes it.
        console_err(std::string("[store] ") + e.what());
      }
    });
  }

  // Writes the current state on the blocking pool; `respond` (if any) gets
  // the outcome.
  void save(Store& s, Responder respond) {
    if (s.timer) {
      timers_->cancel(s.timer);
      s.timer = 0;
    }
    s.queued = s.version;
    boost::asio::post(rt::Runtime::get().blocking_executor(),
                      [disk = s.disk, path = s.path, version = s.version, text = json::dump(s.data),
                       respond = std::move(respond)] {
                        auto st = write_version(disk, path, version, text);
                        if (!st) console_err("[store] " + st.error());
                        if (respond) respond(st ? Answer::success(nullptr) : Answer::failure(st.error()));
                      });
  }

  void reload(Store& s, Responder respond) {
    boost::asio::post(rt::Runtime::get().blocking_executor(), [this, name = s.name, path = s.path, respond] {
      auto read = read_store_file(path);
      host_->post([this, name, read = std::move(read), respond]() mutable {
        auto it = stores_.find(name);
        if (it == stores_.end()) return respond(Answer::failure("store not found"));
        if (!read) return respond(Answer::failure(read.error()));
        Store& st = *it->second;
        st.data = st.defaults;
        for (auto& [k, v] : read->data.items()) st.data[k] = v;
        respond(Answer::success(nullptr));
      });
    });
  }

  std::shared_ptr<MainTimers> timers_;
  std::map<std::string, std::unique_ptr<Store>> stores_;  // by file name
  std::map<std::int64_t, std::string> rids_;
  std::map<std::string, std::vector<Responder>> loading_;
  std::int64_t next_rid_ = 1;
};

}  // namespace

std::shared_ptr<MainTimers> main_loop_timers() { return std::make_shared<GlibTimers>(); }

std::unique_ptr<Plugin> make_store_plugin(std::shared_ptr<MainTimers> timers) {
  return std::make_unique<StorePlugin>(std::move(timers));
}

}  // namespace qm::desktop
