#pragma once
// A small HTTPS (or plain HTTP) server on 127.0.0.1 for tests, with a test CA
// made at run time. Each request goes to a handler that scripts the answer:
// status, headers, body, gzip, a delay, a hang or a cut in the middle of the
// body.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qm::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct CertAndKey {
  std::string cert_pem;
  std::string key_pem;
};

// A self-signed root that issues server certificates.
class TestCa {
 public:
  explicit TestCa(const std::string& common_name);
  ~TestCa();
  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;

  const std::string& cert_pem() const { return cert_pem_; }
  // `subject_alt_name` in OpenSSL's form: "IP:127.0.0.1", "DNS:example.invalid".
  CertAndKey issue(const std::string& subject_alt_name) const;

 private:
  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  std::string cert_pem_;
};

struct Received {
  std::string method;
  std::string target;
  HeaderList headers;  // names lower-cased
  std::string body;

  std::optional<std::string> header(const std::string& lower_name) const;
};

struct Reply {
  enum class Fault { none, hang, cut_mid_body };

  int status = 200;
  HeaderList headers;
  std::string body;
  bool gzip = false;                 // send the body gzip-encoded
  std::chrono::milliseconds delay{0};  // before the answer
  Fault fault = Fault::none;         // hang: never answer; cut: half the body, then close
};

class TestServer {
 public:
  using Handler = std::function<Reply(const Received&)>;
  enum class Mode {
    answer,
    never_handshake,  // accepts TCP connections and never says a word
  };

  // With `tls` empty the server speaks plain HTTP.
  TestServer(std::optional<CertAndKey> tls, Handler handler, Mode mode = Mode::answer);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "https://127.0.0.1:<port>" (or http) followed by `path`.
  std::string url(const std::string& path) const;
  std::vector<Received> received() const;
  int connections() const { return connections_.load(); }

 private:
  void accept_loop();
  void serve(int fd);
  void wait_for_stop(std::chrono::milliseconds limit);

  std::optional<CertAndKey> tls_;
  Handler handler_;
  Mode mode_;
  void* ctx_ = nullptr;  // SSL_CTX
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::atomic<int> connections_{0};

  mutable std::mutex mu_;
  std::condition_variable stop_cv_;
  bool stopping_ = false;
  std::vector<int> open_fds_;
  std::vector<std::thread> threads_;
  std::vector<Received> received_;
  std::thread acceptor_;
};

// The body as a gzip stream (stored deflate blocks: valid and simple).
std::string gzip_stored(const std::string& data);

}  // namespace qm::test
