#include "net/http.hpp"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "json/json.hpp"
#include "net/pem.hpp"

namespace qm::net {
namespace asio = boost::asio;

namespace {

// A redirect chain longer than this is a loop or an attack, not a service.
constexpr int max_redirects = 10;
// Our largest legitimate answers are catalogue files of a few MiB; a peer that
// streams without end must not take the process's memory with it.
constexpr std::size_t max_body_bytes = std::size_t{256} << 20;
// Idle easy handles kept per client for send_blocking; each keeps its own
// connections alive between calls.
constexpr std::size_t max_idle_blocking_handles = 4;

constexpr const char* cancelled_text = "request cancelled";
constexpr const char* too_large_text = "response body too large";

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string to_lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_token_char); }

// A header value may not end the header line or start another one.
bool is_safe_value(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string curl_text(CURLcode code) { return curl_easy_strerror(code); }

// Scheme, host and port of an absolute URL, the port filled in from the scheme.
struct Origin {
  std::string scheme, host, port;
};

std::optional<Origin> origin_of(const char* url) {
  CURLU* u = curl_url();
  if (!u) return std::nullopt;
  std::optional<Origin> out;
  if (curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK) {
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      out = Origin{to_lower(scheme), to_lower(host), port};
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(u);
  return out;
}

bool same_origin(const char* a, const char* b) {
  auto x = origin_of(a);
  auto y = origin_of(b);
  return x && y && x->scheme == y->scheme && x->host == y->host && x->port == y->port;
}

void global_init() {
  static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ok) throw std::runtime_error("libcurl could not be initialised");
}

// Where libcurl itself looks for the system's roots: the bundle and the
// hashed folder it was built with.
struct SystemTrustPaths {
  std::string bundle, folder;
};

const SystemTrustPaths& curl_system_trust_paths() {
  static const SystemTrustPaths paths = [] {
    SystemTrustPaths p;
    if (CURL* e = curl_easy_init()) {
      char* value = nullptr;
      if (curl_easy_getinfo(e, CURLINFO_CAINFO, &value) == CURLE_OK && value) p.bundle = value;
      value = nullptr;
      if (curl_easy_getinfo(e, CURLINFO_CAPATH, &value) == CURLE_OK && value) p.folder = value;
      curl_easy_cleanup(e);
    }
    return p;
  }();
  return paths;
}

// What every copy of one client shares: its options, its parsed trust anchors
// and its connection pool. The pool is a curl share object rather than the
// multi handle's own cache: curl matches pooled connections on the TLS options
// it knows, and extra anchors added from the SSL_CTX callback are not among
// them, so a shared cache could hand a connection verified with a test CA to a
// client that trusts only the system store.
struct ClientCore {
  explicit ClientCore(ClientOptions o) : options(std::move(o)) {
    if (options.trust == Trust::system && !options.extra_ca_pem.empty()) {
      auto certs = read_pem_certificates(options.extra_ca_pem);
      if (certs) extra_certs = std::move(*certs);
      trust_broken = !certs;
    }
    if (options.trust == Trust::pinned_root) trust_broken = !read_pem_certificates(options.pinned_ca_pem);
  }

  // The connection pool, made by the first transfer that uses it rather
  // than with the client: the program makes its clients at start-up, before
  // its window, and this is where libcurl would be loaded. Nothing when curl
  // cannot make one (the transfer then fails); the next transfer tries again.
  CURLSH* pool() noexcept {
    std::lock_guard lock(pool_mu);
    if (share) return share;
    CURLSH* s = curl_share_init();
    if (!s) return nullptr;
    curl_share_setopt(s, CURLSHOPT_LOCKFUNC, &ClientCore::lock);
    curl_share_setopt(s, CURLSHOPT_UNLOCKFUNC, &ClientCore::unlock);
    curl_share_setopt(s, CURLSHOPT_USERDATA, this);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    share = s;
    return share;
  }

  ClientCore(const ClientCore&) = delete;
  ClientCore& operator=(const ClientCore&) = delete;

  virtual ~ClientCore() {
    if (store) X509_STORE_free(store);
    for (CURL* easy : idle) curl_easy_cleanup(easy);
    // No transfer holds the share any more: each one keeps this object alive.
    if (share) curl_share_cleanup(share);
  }

  CURL* take_idle() {
    std::lock_guard lock(idle_mu);
    if (idle.empty()) return nullptr;
    CURL* easy = idle.back();
    idle.pop_back();
    return easy;
  }

  void give_back(CURL* easy) {
    curl_easy_reset(easy);  // drops pointers into the finished request, keeps connections
    std::unique_lock lock(idle_mu);
    if (idle.size() < max_idle_blocking_handles) {
      try {
        idle.push_back(easy);
        return;
      } catch (...) {
      }
    }
    lock.unlock();
    curl_easy_cleanup(easy);
  }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) noexcept {
    static_cast<ClientCore*>(self)->locks[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) noexcept {
    static_cast<ClientCore*>(self)->locks[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].unlock();
  }

  // The system store with the extra anchors, parsed once for all of this
  // client's connections. Left to itself, libcurl parses the whole bundle
  // again into every connection it opens (its cache of one parsed store is
  // off wherever a CA folder is configured, as on Debian), and a pool of warm
  // connections then holds as many copies of it. Built at the first TLS
  // connection; a build that fails is tried again at the next one, as curl
  // reads its files again for each connection.
  X509_STORE* trust_store() {
    std::lock_guard lock(store_mu);
    if (store) return store;
    X509_STORE* built = X509_STORE_new();
    if (!built) return nullptr;
    const SystemTrustPaths& system = curl_system_trust_paths();
    const std::string& bundle = options.system_ca_bundle.empty() ? system.bundle : options.system_ca_bundle;
    const std::string& folder = options.system_ca_bundle.empty() ? system.folder : std::string();
    // The flags curl gives every store (this one too, once a context holds
    // it): an intermediate or a leaf in the store is an anchor too, and the
    // store's issuers are tried before those the peer sends. Set from the
    // start, so no connection sees the store without them.
    bool ok = X509_STORE_set_flags(built, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN) == 1 &&
              (bundle.empty() || X509_STORE_load_file(built, bundle.c_str()) == 1) &&
              (folder.empty() || X509_STORE_load_path(built, folder.c_str()) == 1) &&
              add_certificates(built, extra_certs).ok();
    ERR_clear_error();
    if (!ok) {
      X509_STORE_free(built);
      return nullptr;
    }
    store = built;
    return store;
  }

  // Hands the client's one store to a connection's fresh context. A C
  // callback: nothing may be thrown out of it.
  static CURLcode use_trust_store(CURL*, void* ssl_ctx, void* self) noexcept {
    try {
      X509_STORE* shared = static_cast<ClientCore*>(self)->trust_store();
      if (!shared) return CURLE_SSL_CACERT_BADFILE;
      SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), shared);  // one more reference
      return CURLE_OK;
    } catch (...) {
      ERR_clear_error();
      return CURLE_SSL_CACERT_BADFILE;
    }
  }

  const ClientOptions options;
  std::vector<X509Ptr> extra_certs;
  bool trust_broken = false;  // the configured PEM text holds no usable certificate
  std::mutex store_mu;
  X509_STORE* store = nullptr;  // trust_store(): Trust::system only
  std::mutex pool_mu;
  CURLSH* share = nullptr;  // pool()
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  std::mutex idle_mu;
  std::vector<CURL*> idle;
};

}  // namespace

struct HttpClient::Shared : ClientCore {
  using ClientCore::ClientCore;
};

namespace {

// Where a finished transfer's outcome goes. complete() is called once, from
// the curl thread or from the initiating thread, and never throws.
class Completion {
 public:
  virtual ~Completion() = default;
  virtual void complete(Result<Response> outcome) noexcept = 0;
};

// One request on its way, with what has arrived of its answer so far.
struct Transfer {
  Transfer(std::shared_ptr<ClientCore> c, Request r) : client(std::move(c)), request(std::move(r)) {}
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() { curl_slist_free_all(header_list); }

  std::shared_ptr<ClientCore> client;
  Request request;
  std::uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  Response response;
  long head_status = 0;     // status line of the head being received
  bool head_done = false;   // a final (non-1xx) head has arrived in full
  bool too_large = false;
  int redirects = 0;
  std::unique_ptr<Completion> completion;
};

// Header lines of every response pass here; a new status line starts a new
// head, so after redirects and 1xx answers only the last head remains.
size_t on_header(char* data, size_t size, size_t count, void* user) noexcept {
  const size_t length = size * count;
  try {
    auto& t = *static_cast<Transfer*>(user);
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
      t.response.headers.clear();
      t.head_done = false;
      t.head_status = 0;
      auto space = line.find(' ');
      if (space != std::string_view::npos) {
        for (char c : line.substr(space + 1, 3)) {
          if (c < '0' || c > '9') break;
          t.head_status = t.head_status * 10 + (c - '0');
        }
      }
    } else if (line.empty()) {
      if (t.head_status >= 200) t.head_done = true;
    } else if ((line.front() == ' ' || line.front() == '\t') && !t.response.headers.empty()) {
      auto& value = t.response.headers.back().second;  // an obsolete folded line
      value += ' ';
      value += trim(line);
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      t.response.headers.emplace_back(to_lower(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    }
    return length;
  } catch (...) {
    return 0;  // curl ends the transfer with a write error
  }
}

size_t on_body(char* data, size_t size, size_t count, void* user) noexcept {
  const size_t length = size * count;
  auto& t = *static_cast<Transfer*>(user);
  if (length > max_body_bytes - std::min(max_body_bytes, t.response.body.size())) {
    t.too_large = true;
    return 0;
  }
  try {
    t.response.body.append(data, length);
    return length;
  } catch (...) {
    t.too_large = true;
    return 0;
  }
}

Status check_request(const Request& r) {
  if (!is_token(r.method)) return err("invalid request method");
  for (const auto& [name, value] : r.headers) {
    if (!is_token(name) || !is_safe_value(value)) return err("invalid request header");
  }
  if (r.url.empty() || r.url.find('\0') != std::string::npos) return err(curl_text(CURLE_URL_MALFORMAT));
  return ok_status();
}

bool has_header(const Headers& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
}

// Sets every option of the transfer's current request on its easy handle
// (reset first, so a handle can carry one request after another).
Status prepare(Transfer& t, bool use_share) {
  if (auto ok = check_request(t.request); !ok) return ok;
  const ClientOptions& o = t.client->options;
  if (t.client->trust_broken) return err(curl_text(CURLE_SSL_CACERT_BADFILE));

  CURL* e = t.easy;
  curl_easy_reset(e);
  curl_slist_free_all(t.header_list);
  t.header_list = nullptr;
  t.response = Response{};
  t.head_status = 0;
  t.head_done = false;
  t.too_large = false;

  CURLcode rc = CURLE_OK;
  auto set = [&](CURLoption opt, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(e, opt, value);
  };

  set(CURLOPT_URL, t.request.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_ACCEPT_ENCODING, "");
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_PRIVATE, static_cast<void*>(&t));
  set(CURLOPT_HEADERFUNCTION, &on_header);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
  set(CURLOPT_WRITEFUNCTION, &on_body);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
  if (use_share) {
    CURLSH* pool = t.client->pool();
    if (!pool) return err("libcurl could not make a connection pool");
    set(CURLOPT_SHARE, pool);
  }

  if (o.connect_timeout.count() > 0) set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.connect_timeout.count()));
  if (o.stall_timeout.count() > 0) {
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(o.stall_timeout.count()));
  }
  if (o.total_timeout && o.total_timeout->count() > 0) set(CURLOPT_TIMEOUT_MS, static_cast<long>(o.total_timeout->count()));
  if (!o.use_proxy_from_environment) set(CURLOPT_NOPROXY, "*");

  if (o.redirects == Redirects::follow_https) {
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, static_cast<long>(max_redirects));
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  } else {
    set(CURLOPT_FOLLOWLOCATION, 0L);  // same_origin_only is followed by hand in conclude()
  }

  set(CURLOPT_SSL_VERIFYPEER, 1L);
  if (o.trust == Trust::pinned_root) {
    curl_blob blob{const_cast<char*>(o.pinned_ca_pem.data()), o.pinned_ca_pem.size(), CURL_BLOB_COPY};
    set(CURLOPT_CAINFO_BLOB, &blob);
    set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    set(CURLOPT_SSL_VERIFYHOST, 0L);  // the League client's chain does not name 127.0.0.1
  } else {
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // curl reads no roots of its own: every context gets the client's store.
    // Its own cache of a store stays off, as it would put its store in place
    // of the client's.
    set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    set(CURLOPT_CA_CACHE_TIMEOUT, 0L);
    set(CURLOPT_SSL_CTX_FUNCTION, &ClientCore::use_trust_store);
    set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(t.client.get()));
  }

  const std::string& method = t.request.method;
  const bool has_body = t.request.body.has_value();
  bool posts_fields = false;
  if (method == "GET" && !has_body) {
    set(CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD" && !has_body) {
    set(CURLOPT_NOBODY, 1L);
  } else if (has_body || method == "POST" || method == "PUT" || method == "PATCH") {
    static const char empty[] = "";
    posts_fields = true;
    const std::string* body = has_body ? &*t.request.body : nullptr;
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
    set(CURLOPT_POSTFIELDS, body ? body->data() : empty);
    if (method != "POST") set(CURLOPT_CUSTOMREQUEST, method.c_str());
  } else {
    set(CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (rc != CURLE_OK) return err(curl_text(rc));

  try {
    auto append = [&](const std::string& line) {
      curl_slist* next = curl_slist_append(t.header_list, line.c_str());
      if (!next) throw std::bad_alloc();
      t.header_list = next;
    };
    for (const auto& [name, value] : t.request.headers) {
      // "Name;" is curl's way of sending a header with an empty value.
      append(value.empty() ? name + ";" : name + ": " + value);
    }
    if (!has_header(t.request.headers, "expect")) append("Expect:");
    // A body without a declared type goes out untyped, not as a form.
    if (posts_fields && !has_header(t.request.headers, "content-type")) append("Content-Type:");
  } catch (...) {
    return err(curl_text(CURLE_OUT_OF_MEMORY));
  }
  if (t.header_list) set(CURLOPT_HTTPHEADER, t.header_list);
  if (rc != CURLE_OK) return err(curl_text(rc));
  return ok_status();
}

bool is_followed_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Turns a finished leg into the outcome, or into the next leg of a same-origin
// redirect (std::nullopt: the request was rewritten and must be sent again).
std::optional<Result<Response>> conclude(Transfer& t, CURLcode code) {
  const ClientOptions& o = t.client->options;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  if (status == 0) status = t.head_status;

  // When curl follows redirects itself, a 3xx head is followed by the next
  // leg; a failure there means the final answer never arrived.
  bool head_arrived = t.head_done && !(o.redirects == Redirects::follow_https && status >= 300 && status < 400);
  std::optional<std::string> body_error;
  if (code != CURLE_OK) {
    std::string text = t.too_large ? too_large_text : curl_text(code);
    if (!head_arrived) return Result<Response>(err(std::move(text)));
    body_error = std::move(text);
  }

  const char* effective = nullptr;
  curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);

  if (!body_error && o.redirects == Redirects::same_origin_only && is_followed_redirect(status)) {
    const char* location = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    if (location && effective && same_origin(effective, location)) {
      if (++t.redirects > max_redirects) return Result<Response>(err(curl_text(CURLE_TOO_MANY_REDIRECTS)));
      t.request.url = location;
      const bool to_get = (status == 303 && t.request.method != "HEAD") ||
                          ((status == 301 || status == 302) && t.request.method == "POST");
      if (to_get) {
        t.request.method = "GET";
        t.request.body.reset();
        std::erase_if(t.request.headers, [](const auto& h) {
          return iequals(h.first, "content-type") || iequals(h.first, "content-length");
        });
      }
      return std::nullopt;
    }
  }

  Response r = std::move(t.response);
  t.response = Response{};
  r.status = status;
  r.effective_url = effective ? effective : t.request.url;
  r.body_error = std::move(body_error);
  return Result<Response>(std::move(r));
}

// The one thread that drives every asynchronous transfer of the process.
class Engine {
 public:
  static Engine& get() {
    // Never destroyed: the process ends with _Exit while this thread may
    // still be polling, and no destructor may pull curl away under it.
    static Engine* engine = new Engine();
    return *engine;
  }

  std::uint64_t next_id() { return ++ids_; }

  void submit(std::unique_ptr<Transfer> t) noexcept {
    try {
      {
        std::lock_guard lock(mu_);
        incoming_.push_back(std::move(t));
      }
      curl_multi_wakeup(multi_);
    } catch (...) {
      if (t) t->completion->complete(err(curl_text(CURLE_OUT_OF_MEMORY)));
    }
  }

  void cancel(std::uint64_t id) noexcept {
    try {
      {
        std::lock_guard lock(mu_);
        cancels_.push_back(id);
      }
      curl_multi_wakeup(multi_);
    } catch (...) {
      // Without memory for the note the transfer simply runs to its end.
    }
  }

 private:
  Engine() {
    global_init();
    multi_ = curl_multi_init();
    if (!multi_) throw std::runtime_error("libcurl could not make a multi handle");
    // curl's default keeps 4 idle connections per running transfer and so
    // closes warm ones after every burst of page calls; keep a fixed pool.
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 64L);
    try {
      std::thread([this] { run(); }).detach();
    } catch (...) {
      curl_multi_cleanup(multi_);
      throw;
    }
  }

  void run() noexcept {
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<std::uint64_t> cancels;
    std::vector<std::pair<CURL*, CURLcode>> done;
    for (;;) {
      try {
        {
          std::lock_guard lock(mu_);
          incoming.swap(incoming_);
          cancels.swap(cancels_);
        }
        for (auto& t : incoming) start(std::move(t));
        incoming.clear();
        for (auto id : cancels) abort(id);
        cancels.clear();

        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
          if (msg->msg == CURLMSG_DONE) done.emplace_back(msg->easy_handle, msg->data.result);
        }
        for (auto [easy, code] : done) finish(easy, code);
        done.clear();

        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
      } catch (...) {
        // Only allocation can fail here; go round again rather than lose
        // the thread that every transfer depends on.
        incoming.clear();
        cancels.clear();
        done.clear();
      }
    }
  }

  void start(std::unique_ptr<Transfer> t) noexcept {
    t->easy = curl_easy_init();
    if (!t->easy) return t->completion->complete(err(curl_text(CURLE_OUT_OF_MEMORY)));
    add(std::move(t));
  }

  // Sets the transfer's current request on its handle and hands it to the
  // multi handle: the first leg, and each redirect followed by hand.
  void add(std::unique_ptr<Transfer> t) noexcept {
    if (auto ok = prepare(*t, true); !ok) return fail(std::move(t), ok.error());
    if (CURLMcode mc = curl_multi_add_handle(multi_, t->easy); mc != CURLM_OK) {
      return fail(std::move(t), curl_multi_strerror(mc));
    }
    try {
      auto id = t->id;
      active_.emplace(id, std::move(t));
    } catch (...) {
      if (t) {
        curl_multi_remove_handle(multi_, t->easy);
        fail(std::move(t), curl_text(CURLE_OUT_OF_MEMORY));
      }
    }
  }

  void fail(std::unique_ptr<Transfer> t, std::string text) noexcept {
    if (t->easy) curl_easy_cleanup(t->easy);
    t->easy = nullptr;
    t->completion->complete(err(std::move(text)));
  }

  void finish(CURL* easy, CURLcode code) noexcept {
    void* priv = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
    auto it = active_.find(static_cast<Transfer*>(priv)->id);
    if (it == active_.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    active_.erase(it);
    curl_multi_remove_handle(multi_, easy);

    std::optional<Result<Response>> outcome;
    try {
      outcome = conclude(*t, code);
    } catch (...) {
      outcome = Result<Response>(err(curl_text(CURLE_OUT_OF_MEMORY)));
    }
    if (!outcome) return add(std::move(t));
    curl_easy_cleanup(t->easy);
    t->easy = nullptr;
    t->completion->complete(std::move(*outcome));
  }

  void abort(std::uint64_t id) noexcept {
    auto it = active_.find(id);
    if (it == active_.end()) return;  // finished meanwhile
    std::unique_ptr<Transfer> t = std::move(it->second);
    active_.erase(it);
    curl_multi_remove_handle(multi_, t->easy);
    fail(std::move(t), cancelled_text);
  }

  CURLM* multi_ = nullptr;
  std::mutex mu_;
  std::vector<std::unique_ptr<Transfer>> incoming_;
  std::vector<std::uint64_t> cancels_;
  std::atomic<std::uint64_t> ids_{0};
  std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> active_;  // curl thread only
};

// Hands the outcome to the awaiting coroutine on its own executor, keeping
// that executor's work count up while the transfer is in flight.
template <class Handler>
class HandlerCompletion final : public Completion {
 public:
  explicit HandlerCompletion(Handler handler)
      : handler_(std::move(handler)),
        work_(asio::prefer(asio::get_associated_executor(handler_), asio::execution::outstanding_work.tracked)) {}

  auto cancellation_slot() const { return asio::get_associated_cancellation_slot(handler_); }

  void complete(Result<Response> outcome) noexcept override {
    try {
      auto executor = asio::get_associated_executor(handler_);
      asio::post(executor, [handler = std::move(handler_), outcome = std::move(outcome), work = std::move(work_)]() mutable {
        auto slot = asio::get_associated_cancellation_slot(handler);
        if (slot.is_connected()) slot.clear();
        std::move(handler)(std::move(outcome));
      });
    } catch (...) {
      // Nothing can be delivered without memory; the awaiting task is dropped.
    }
  }

 private:
  Handler handler_;
  std::decay_t<decltype(asio::prefer(std::declval<asio::associated_executor_t<Handler>>(),
                                     asio::execution::outstanding_work.tracked))>
      work_;
};

struct Canceller {
  explicit Canceller(std::uint64_t i) : id(i) {}
  std::uint64_t id;
  void operator()(asio::cancellation_type) const noexcept { Engine::get().cancel(id); }
};

struct SendInitiation {
  template <class Handler>
  void operator()(Handler&& handler, std::shared_ptr<ClientCore> client, Request request) const {
    using Op = HandlerCompletion<std::decay_t<Handler>>;
    auto completion = std::make_unique<Op>(std::forward<Handler>(handler));
    Engine* started = nullptr;
    try {
      started = &Engine::get();
    } catch (const std::exception& e) {
      return completion->complete(err(e.what()));
    }
    Engine& engine = *started;
    auto t = std::make_unique<Transfer>(std::move(client), std::move(request));
    t->id = engine.next_id();
    if (auto slot = completion->cancellation_slot(); slot.is_connected()) slot.template emplace<Canceller>(t->id);
    t->completion = std::move(completion);
    engine.submit(std::move(t));
  }
};

asio::awaitable<Result<Response>> send_async(std::shared_ptr<ClientCore> client, Request request) {
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(Result<Response>)>(
      SendInitiation{}, asio::use_awaitable, std::move(client), std::move(request));
}

}  // namespace

std::optional<std::string> Response::header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (iequals(n, name)) return v;
  }
  return std::nullopt;
}

std::string Response::text() const { return json::lossy_utf8(body); }

// The one curl thread starts with the first transfer, not with the first
// client: clients are made at start-up, and starting it loads libcurl.
HttpClient::HttpClient(ClientOptions options) : shared_(std::make_shared<Shared>(std::move(options))) {}

const ClientOptions& HttpClient::options() const { return shared_->options; }

asio::awaitable<Result<Response>> HttpClient::send(Request request) const {
  // The coroutine holds its own reference: it may outlive this object.
  return send_async(shared_, std::move(request));
}

Result<Response> HttpClient::send_blocking(Request request) const {
  try {
    global_init();
  } catch (const std::exception& e) {
    return err(e.what());
  }
  Transfer t(shared_, std::move(request));
  t.easy = shared_->take_idle();
  if (!t.easy) t.easy = curl_easy_init();
  if (!t.easy) return err(curl_text(CURLE_OUT_OF_MEMORY));
  for (;;) {
    if (auto ok = prepare(t, false); !ok) {
      shared_->give_back(t.easy);
      return std::move(ok).take_error();
    }
    CURLcode code = curl_easy_perform(t.easy);
    auto outcome = conclude(t, code);
    if (outcome) {
      shared_->give_back(t.easy);
      return std::move(*outcome);
    }
  }
}

}  // namespace qm::net
