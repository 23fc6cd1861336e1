// libcurl, opened at its first use instead of linked. Linked, the library
// and the dozen it brings (two TLS stacks, LDAP, SSH, RTMP, SASL) are mapped,
// relocated and initialised before main, on the window's way to its first
// frame, although nothing asks the network for anything until the page has
// started. Each function of curl's API that the program calls is defined
// here and forwards to the library's own, looked up once; without the
// library every call fails as curl fails when it cannot start.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

// Every function of curl's that the program calls.
#define QM_CURL_FUNCTIONS(X)                                                                                          \
  X(curl_global_init) X(curl_easy_strerror) X(curl_multi_strerror) X(curl_easy_init) X(curl_easy_cleanup)            \
  X(curl_easy_reset) X(curl_easy_perform) X(curl_easy_setopt) X(curl_easy_getinfo) X(curl_share_init)               \
  X(curl_share_setopt) X(curl_share_cleanup) X(curl_multi_init) X(curl_multi_setopt) X(curl_multi_cleanup)           \
  X(curl_multi_add_handle) X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_poll) X(curl_multi_wakeup) \
  X(curl_multi_info_read) X(curl_slist_append) X(curl_slist_free_all) X(curl_free) X(curl_url) X(curl_url_cleanup)   \
  X(curl_url_set) X(curl_url_get)

namespace {

struct Api {
  bool loaded = false;
#define QM_CURL_POINTER(name) decltype(&::name) name = nullptr;
  QM_CURL_FUNCTIONS(QM_CURL_POINTER)
#undef QM_CURL_POINTER
};

const Api& api() {
  static const Api a = [] {
    Api out;
    // Never closed: curl's threads and handles live until the process ends.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return out;
    bool all = true;
#define QM_CURL_LOOK_UP(name)                                          \
  out.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name)); \
  all = all && out.name != nullptr;
    QM_CURL_FUNCTIONS(QM_CURL_LOOK_UP)
#undef QM_CURL_LOOK_UP
    out.loaded = all;
    return out;
  }();
  return a;
}

// The options' one argument, whatever its type: a long, a pointer or a
// curl_off_t, each passed as one machine word in the same place.
template <typename Fn, typename Handle, typename Option>
auto forward_option(Fn fn, Handle h, Option o, va_list ap) {
  void* arg = va_arg(ap, void*);
  return fn(h, o, arg);
}

// curl_url_get's handle, const from curl 8 on.
template <typename>
struct FirstParameter;
template <typename R, typename A, typename... Rest>
struct FirstParameter<R (*)(A, Rest...)> {
  using type = A;
};
using UrlHandle = FirstParameter<decltype(&::curl_url_get)>::type;

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  return api().loaded ? api().curl_global_init(flags) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
  return api().loaded ? api().curl_easy_strerror(code) : "the network library (libcurl) could not be loaded";
}
const char* curl_multi_strerror(CURLMcode code) {
  return api().loaded ? api().curl_multi_strerror(code) : "the network library (libcurl) could not be loaded";
}

CURL* curl_easy_init() { return api().loaded ? api().curl_easy_init() : nullptr; }
void curl_easy_cleanup(CURL* h) {
  if (api().loaded) api().curl_easy_cleanup(h);
}
void curl_easy_reset(CURL* h) {
  if (api().loaded) api().curl_easy_reset(h);
}
CURLcode curl_easy_perform(CURL* h) { return api().loaded ? api().curl_easy_perform(h) : CURLE_FAILED_INIT; }

CURLcode curl_easy_setopt(CURL* h, CURLoption o, ...) {
  if (!api().loaded) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, o);
  CURLcode r = forward_option(api().curl_easy_setopt, h, o, ap);
  va_end(ap);
  return r;
}
CURLcode curl_easy_getinfo(CURL* h, CURLINFO i, ...) {
  if (!api().loaded) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, i);
  CURLcode r = forward_option(api().curl_easy_getinfo, h, i, ap);
  va_end(ap);
  return r;
}

CURLSH* curl_share_init() { return api().loaded ? api().curl_share_init() : nullptr; }
CURLSHcode curl_share_setopt(CURLSH* h, CURLSHoption o, ...) {
  if (!api().loaded) return CURLSHE_NOT_BUILT_IN;
  va_list ap;
  va_start(ap, o);
  CURLSHcode r = forward_option(api().curl_share_setopt, h, o, ap);
  va_end(ap);
  return r;
}
CURLSHcode curl_share_cleanup(CURLSH* h) { return api().loaded ? api().curl_share_cleanup(h) : CURLSHE_INVALID; }

CURLM* curl_multi_init() { return api().loaded ? api().curl_multi_init() : nullptr; }
CURLMcode curl_multi_setopt(CURLM* h, CURLMoption o, ...) {
  if (!api().loaded) return CURLM_INTERNAL_ERROR;
  va_list ap;
  va_start(ap, o);
  CURLMcode r = forward_option(api().curl_multi_setopt, h, o, ap);
  va_end(ap);
  return r;
}
CURLMcode curl_multi_cleanup(CURLM* h) { return api().loaded ? api().curl_multi_cleanup(h) : CURLM_INTERNAL_ERROR; }
CURLMcode curl_multi_add_handle(CURLM* m, CURL* e) {
  return api().loaded ? api().curl_multi_add_handle(m, e) : CURLM_INTERNAL_ERROR;
}
CURLMcode curl_multi_remove_handle(CURLM* m, CURL* e) {
  return api().loaded ? api().curl_multi_remove_handle(m, e) : CURLM_INTERNAL_ERROR;
}
CURLMcode curl_multi_perform(CURLM* m, int* running) {
  return api().loaded ? api().curl_multi_perform(m, running) : CURLM_INTERNAL_ERROR;
}
CURLMcode curl_multi_poll(CURLM* m, struct curl_waitfd extra[], unsigned int n, int timeout_ms, int* ret) {
  return api().loaded ? api().curl_multi_poll(m, extra, n, timeout_ms, ret) : CURLM_INTERNAL_ERROR;
}
CURLMcode curl_multi_wakeup(CURLM* m) { return api().loaded ? api().curl_multi_wakeup(m) : CURLM_INTERNAL_ERROR; }
CURLMsg* curl_multi_info_read(CURLM* m, int* queued) {
  return api().loaded ? api().curl_multi_info_read(m, queued) : nullptr;
}

curl_slist* curl_slist_append(curl_slist* list, const char* s) {
  return api().loaded ? api().curl_slist_append(list, s) : nullptr;
}
void curl_slist_free_all(curl_slist* list) {
  if (api().loaded) api().curl_slist_free_all(list);
}
void curl_free(void* p) {
  if (api().loaded) api().curl_free(p);
}

CURLU* curl_url() { return api().loaded ? api().curl_url() : nullptr; }
void curl_url_cleanup(CURLU* u) {
  if (api().loaded) api().curl_url_cleanup(u);
}
CURLUcode curl_url_set(CURLU* u, CURLUPart what, const char* part, unsigned int flags) {
  return api().loaded ? api().curl_url_set(u, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}
CURLUcode curl_url_get(UrlHandle u, CURLUPart what, char** part, unsigned int flags) {
  return api().loaded ? api().curl_url_get(u, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

}  // extern "C"
