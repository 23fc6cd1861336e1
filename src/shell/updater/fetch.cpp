// The updater's own transfers: one blocking libcurl handle per fetch, on the
// plug-in's thread. Its limits are its own (the manifest and the package have
// byte caps far below the shared client's), and it reports causes in its own
// words, never an address.
#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "shell/updater/updater.hpp"

namespace qm::updater {

namespace {

struct Sink {
  CURL* easy = nullptr;
  bool reserved = false;
  std::string body;
  std::size_t max_bytes = 0;
  bool too_large = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) noexcept {
  auto& s = *static_cast<Sink*>(user);
  const size_t n = size * count;
  if (n > s.max_bytes - std::min(s.max_bytes, s.body.size())) {
    s.too_large = true;
    return 0;  // curl ends the transfer at once
  }
  try {
    if (!s.reserved) {
      // Room for the declared length at once: growing by doubling would hold
      // up to twice the package for a moment.
      s.reserved = true;
      curl_off_t declared = -1;
      if (curl_easy_getinfo(s.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared > 0) {
        s.body.reserve(std::min(static_cast<std::size_t>(declared), s.max_bytes));
      }
    }
    s.body.append(data, n);
  } catch (...) {
    s.too_large = true;
    return 0;
  }
  return n;
}

// Adds the test root beside the system store curl loaded.
CURLcode add_extra_root(CURL*, void* ssl_ctx, void* pem) noexcept {
  const auto* text = static_cast<const std::string*>(pem);
  BIO* bio = BIO_new_mem_buf(text->data(), static_cast<int>(text->size()));
  if (!bio) return CURLE_SSL_CACERT_BADFILE;
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  int added = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, cert) == 1) ++added;
    X509_free(cert);
  }
  BIO_free(bio);
  ERR_clear_error();
  return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

std::string size_text(std::size_t bytes) {
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string cause(CURLcode code, const Sink& sink, const FetchLimits& limits) {
  switch (code) {
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
      if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) return "the answer is larger than " + size_text(limits.max_bytes);
      break;
    case CURLE_OPERATION_TIMEDOUT:
      return "the server did not answer in time";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "the server redirected to an address that is not https";
    case CURLE_TOO_MANY_REDIRECTS:
      return "too many redirects";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
      return "the server's certificate is not trusted";
    default:
      break;
  }
  return curl_easy_strerror(code);
}

}  // namespace

FetchLimits manifest_limits() {
  return FetchLimits{std::chrono::seconds(10), std::chrono::milliseconds(0), std::chrono::seconds(30), 64 * 1024};
}

FetchLimits package_limits() {
  return FetchLimits{std::chrono::seconds(10), std::chrono::seconds(30), std::chrono::minutes(20),
                     std::size_t{128} << 20};
}

Result<std::string> fetch(const std::string& url, const FetchOptions& options) {
  static const bool curl_ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!curl_ok) return err("the network library could not start");
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) return err("out of memory");
  const FetchLimits& l = options.limits;
  Sink sink;
  sink.max_bytes = l.max_bytes;

  CURL* e = easy.get();
  sink.easy = e;
  CURLcode rc = CURLE_OK;
  auto set = [&](CURLoption opt, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(e, opt, value);
  };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, 5L);
  set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_ACCEPT_ENCODING, "");
  set(CURLOPT_FAILONERROR, 0L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_WRITEFUNCTION, &on_body);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&sink));
  // A declared length over the cap is refused before a byte of body.
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(l.max_bytes));
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(l.connect.count()));
  if (l.total.count() > 0) set(CURLOPT_TIMEOUT_MS, static_cast<long>(l.total.count()));
  if (l.stall.count() > 0) {
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<long long>(1, l.stall.count() / 1000)));
  }
  set(CURLOPT_USERAGENT, "quillmere-updater");
  if (!options.extra_ca_pem.empty()) {
    set(CURLOPT_SSL_CTX_FUNCTION, &add_extra_root);
    set(CURLOPT_SSL_CTX_DATA, const_cast<void*>(static_cast<const void*>(&options.extra_ca_pem)));
    set(CURLOPT_CA_CACHE_TIMEOUT, 0L);
  }
  if (rc != CURLE_OK) return err(curl_easy_strerror(rc));

  CURLcode code = curl_easy_perform(e);
  if (code != CURLE_OK) {
    if (code == CURLE_OPERATION_TIMEDOUT && l.stall.count() > 0) {
      // A low-speed abort and the whole-request limit share one code.
      double total = 0;
      curl_easy_getinfo(e, CURLINFO_TOTAL_TIME, &total);
      if (total * 1000 < static_cast<double>(l.total.count()) - 500) return err("the transfer stalled");
    }
    return err(cause(code, sink, l));
  }
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return err("the server answered " + std::to_string(status));
  return std::move(sink.body);
}

}  // namespace qm::updater
