#include "shell/gtk/schemes.hpp"

#include <libsoup/soup.h>

#include <boost/asio/post.hpp>

#include "runtime/runtime.hpp"
#include "shell/gtk/page_assets.hpp"

namespace qm::desktop {

namespace {

// What the main thread decompresses itself rather than hand to a worker.
constexpr std::size_t inline_bytes = 16 * 1024;

}  // namespace

void Schemes::register_on(WebKitWebContext* web_context) {
  WebKitSecurityManager* sec = webkit_web_context_get_security_manager(web_context);
  for (const char* scheme : {"app", "asset"}) {
    webkit_security_manager_register_uri_scheme_as_secure(sec, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sec, scheme);
  }
  webkit_web_context_register_uri_scheme(web_context, "app", &Schemes::on_app_request, this, nullptr);
  webkit_web_context_register_uri_scheme(web_context, "asset", &Schemes::on_asset_request, this, nullptr);
}

void Schemes::finish(WebKitURISchemeRequest* request, int status,
                          const std::vector<std::pair<std::string, std::string>>& headers, std::string body) {
  auto* heap = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      heap->data(), heap->size(), +[](gpointer p) { delete static_cast<std::string*>(p); }, heap);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  // WebKit drops the separate content type once headers are set, so the
  // headers carry it too.
  SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) {
    soup_message_headers_append(h, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(response, h);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

namespace {

// Host and still-encoded path of a request's address.
bool split_uri(WebKitURISchemeRequest* request, std::string& host, std::string& path) {
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return false;
  host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  g_uri_unref(uri);
  return true;
}

}  // namespace

void Schemes::on_app_request(WebKitURISchemeRequest* request, gpointer self_ptr) {
  auto* self = static_cast<Schemes*>(self_ptr);
  std::string host, path;
  if (!split_uri(request, host, path) || host != "localhost") {
    finish(request, 404, {{"Content-Type", "text/plain"}}, "not found");
    return;
  }
  auto assets = self->context_.assets;
  // The request is answered whatever happens: a page waiting on it never hangs.
  auto serve = [assets, path](const CspPolicy& policy) {
    AppResponse r;
    if (!rt::run_guarded("app scheme", [&] { r = serve_app_path(*assets, path, policy); })) {
      r = AppResponse{500, "text/plain", "internal error", std::nullopt};
    }
    return r;
  };
  auto answer = [](WebKitURISchemeRequest* request, AppResponse r) {
    std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", r.content_type}};
    if (r.csp) headers.emplace_back("Content-Security-Policy", *r.csp);
    finish(request, r.status, headers, std::move(r.body));
  };
  // The document and the entry script are decompressed in microseconds, and
  // the page waits on each before it asks for anything more: they are
  // answered at once, without two trips between threads. A large script
  // takes milliseconds: off the main thread.
  auto size = app_path_size(*assets, path);
  if (!size || *size <= inline_bytes) return answer(request, serve(self->context_.csp));
  g_object_ref(request);
  boost::asio::post(rt::Runtime::get().blocking_executor(), [self, request, serve, answer, policy = self->context_.csp] {
    AppResponse r = serve(policy);
    self->queue_.post([request, answer, r = std::move(r)]() mutable {
      answer(request, std::move(r));
      g_object_unref(request);
    });
  });
}

void Schemes::on_asset_request(WebKitURISchemeRequest* request, gpointer self_ptr) {
  auto* self = static_cast<Schemes*>(self_ptr);
  std::string host, path;
  if (!split_uri(request, host, path) || host != "localhost") {
    finish(request, 404, {{"Content-Type", "text/plain"}}, "not found");
    return;
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  std::optional<std::string> range;
  if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* r = soup_message_headers_get_one(h, "Range")) range = r;
  }
  g_object_ref(request);
  auto scope = self->scope_;
  boost::asio::post(rt::Runtime::get().blocking_executor(),
                    [self, request, scope, path, m = std::string(method ? method : "GET"), range] {
                      AssetResponse r;
                      if (!rt::run_guarded("asset scheme", [&] { r = scope->serve(m, path, range); })) {
                        r = AssetResponse{500, {{"Content-Type", "text/plain; charset=utf-8"}}, "internal error"};
                      }
                      self->queue_.post([request, r = std::move(r)]() mutable {
                        finish(request, r.status, r.headers, std::move(r.body));
                        g_object_unref(request);
                      });
                    });
}

}  // namespace qm::desktop
