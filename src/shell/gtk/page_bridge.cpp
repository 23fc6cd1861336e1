#include "shell/gtk/page_bridge.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <boost/asio/post.hpp>

#include "runtime/runtime.hpp"
#include "shell/gtk/access.hpp"
#include "telemetry/reports.hpp"

namespace qm::desktop {

namespace {

constexpr const char* bridge_world = "quillmere";
constexpr const char* bridge_handler = "quillmere";
constexpr std::string_view app_origin = "app://localhost";

// The commands' work runs on the pool's threads, each allocating from a
// malloc arena of its own, and glibc keeps what a burst of replies (a page of
// matches, a champion's build) freed there for the next one: a few MiB that
// nothing reuses until the next burst. They are handed back a second after
// the first answer or event of a burst, and then at most once a second while
// more come: a walk over the free lists, not a syscall per reply. The walk
// runs on a blocking thread, so that a draft event arriving meanwhile does
// not wait behind it. Main thread only.
void release_freed_memory_soon() {
  static bool armed = false;
  if (armed) return;
  armed = true;
  g_timeout_add(
      1000,
      +[](gpointer) -> gboolean {
        armed = false;
        boost::asio::post(rt::Runtime::get().blocking_executor(), [] { malloc_trim(0); });
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

}  // namespace

bool is_app_origin(std::string_view uri) {
  return uri == app_origin || (uri.size() > app_origin.size() && uri.substr(0, app_origin.size()) == app_origin &&
                               uri[app_origin.size()] == '/');
}

// One page call waiting for its answer.
struct PageBridge::PendingReply {
  WebKitScriptMessageReply* reply = nullptr;
  JSCContext* context = nullptr;
  ~PendingReply() {
    // The last holder may be any thread; both are only safe to release on
    // the main thread.
    g_idle_add(
        +[](gpointer p) -> gboolean {
          webkit_script_message_reply_unref(static_cast<WebKitScriptMessageReply*>(p));
          return G_SOURCE_REMOVE;
        },
        reply);
    if (context) {
      g_idle_add(
          +[](gpointer o) -> gboolean {
            g_object_unref(o);
            return G_SOURCE_REMOVE;
          },
          context);
    }
  }
};

WebKitUserContentManager* PageBridge::make_content(const std::string& script) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const char* allow[] = {"app://localhost/*", nullptr};
  WebKitUserScript* s = webkit_user_script_new_for_world(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, bridge_world,
                                                         allow, nullptr);
  webkit_user_content_manager_add_script(content, s);
  webkit_user_script_unref(s);
  g_signal_connect(content, "script-message-with-reply-received::quillmere", G_CALLBACK(&PageBridge::on_message),
                   this);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, bridge_handler, bridge_world)) {
    fatal("error while running application: the page bridge could not be registered");
  }
  return content;
}

gboolean PageBridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                gpointer self_ptr) {
  auto* self = static_cast<PageBridge*>(self_ptr);
  auto pending = std::make_shared<PendingReply>();
  pending->reply = webkit_script_message_reply_ref(reply);
  pending->context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));

  // Only the program's own page gets an answer, whatever reached the handler.
  const char* uri = self->view_ ? webkit_web_view_get_uri(self->view_) : nullptr;
  if (!uri || !is_app_origin(uri)) return TRUE;
  if (!jsc_value_is_string(value)) return TRUE;
  char* text = jsc_value_to_string(value);
  std::string message = text ? text : "";
  g_free(text);
  rt::run_guarded("bridge", [&] { self->handle_call(message, pending); });
  return TRUE;
}

void PageBridge::mark_first_call() {
#ifdef QM_DEVELOPMENT
  if (first_call_seen_.exchange(true)) return;
  const char* path = std::getenv("QUILLMERE_TRACE_FIRST_CALL");
  if (!path || !*path) return;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  char line[96];
  int n = std::snprintf(line, sizeof line, "%d %lld\n", static_cast<int>(::getpid()),
                        static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
  int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) {
    (void)!::write(fd, line, static_cast<size_t>(n));
    ::close(fd);
  }
#endif
}

void PageBridge::handle_call(const std::string& text, const std::shared_ptr<PendingReply>& pending) {
  mark_first_call();
  // The answer travels through the same queue as the events, so the page
  // sees both in the order they were made.
  Responder respond = bridge::queued_responder(parts_.queue, [pending](const Answer& a) {
    std::string envelope = json::dump(bridge::envelope(a));
    JSCValue* v = jsc_value_new_string(pending->context, envelope.c_str());
    webkit_script_message_reply_return_value(pending->reply, v);
    g_object_unref(v);
    release_freed_memory_soon();
  });
  auto read = bridge::read_call(text);
  if (!read.call) return respond(Answer::failure("malformed call"));
  route(std::move(*read.call), respond);
}

void PageBridge::route(bridge::Call call, const Responder& respond) {
  const std::string& cmd = call.cmd;
  constexpr std::string_view prefix = "plugin:";
  if (cmd.rfind(prefix, 0) == 0) {
    // The page here is always app://localhost in window "main": on_message
    // answers nothing else.
    Caller caller{true, "main"};
    if (auto refused = parts_.context.access->check(cmd, caller)) return respond(Answer::failure(*refused));
    const auto bar = cmd.find('|', prefix.size());
    std::string_view plugin =
        bar == std::string::npos ? std::string_view() : std::string_view(cmd).substr(prefix.size(), bar - prefix.size());
    std::string_view command = bar == std::string::npos ? std::string_view() : std::string_view(cmd).substr(bar + 1);
    // The page's resource handles are the store plug-in's open stores.
    if (plugin == "resources" && command == "close") plugin = "store";
    try {
      for (auto& p : parts_.plugins) {
        if (p->name() == plugin) {
          if (p->handle(command, call.args, respond)) return;
          break;
        }
      }
    } catch (const ArgError& e) {
      return respond(Answer::failure(e.what()));
    } catch (const std::exception& e) {
      // A plug-in that fails unexpectedly still answers, like a command does.
      rt::report_task_failure(cmd, e.what());
      return respond(Answer::failure(command_failed_unexpectedly(cmd)));
    }
    return respond(Answer::failure(command_not_found(cmd)));
  }

  if (!parts_.invoke || !parts_.invoke(parts_.app, Invocation{cmd, std::move(call.args), respond})) {
    respond(Answer::failure(command_not_found(cmd)));
  }
}

void PageBridge::deliver_event(const std::string& name, const std::string& payload_json) {
  if (!view_ || !parts_.events.listening(name)) return;
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&b, "{sv}", "event", g_variant_new_string(json::lossy_utf8(name).c_str()));
  g_variant_builder_add(&b, "{sv}", "payload", g_variant_new_string(payload_json.c_str()));
  static constexpr char body[] =
      "if (typeof __quillmereDeliver === 'function') __quillmereDeliver(event, payload);";
  webkit_web_view_call_async_javascript_function(view_, body, -1, g_variant_builder_end(&b), bridge_world, nullptr,
                                                 nullptr, nullptr, nullptr);
  release_freed_memory_soon();
}

}  // namespace qm::desktop
