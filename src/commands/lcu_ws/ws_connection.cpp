// The one file that sees Boost.Beast: the League client WebSocket over TLS.
#include <openssl/ssl.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "commands/lcu_ws/ws_channel.hpp"
#include "net/tls.hpp"

namespace qm::lcu_ws {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;

using Stream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

// The League client's messages are a few tens of KiB; a runaway one ends the
// session instead of the memory.
constexpr std::size_t max_message_bytes = 16 * 1024 * 1024;

// The signature schemes offered and accepted: no SHA-1, no ed448.
constexpr const char* signature_schemes =
    "RSA+SHA256:RSA+SHA384:RSA+SHA512:ECDSA+SHA256:ECDSA+SHA384:ECDSA+SHA512:"
    "rsa_pss_rsae_sha256:rsa_pss_rsae_sha384:rsa_pss_rsae_sha512:ed25519";

// A wait that ended because the task was aborted leaves the task at once.
void throw_if_aborted(const boost::system::error_code& ec) {
  if (ec == asio::error::operation_aborted) throw boost::system::system_error(ec);
}

// A fresh configuration for every connection attempt.
Result<std::shared_ptr<ssl::context>> build_lcu_tls_config(const std::string& root_pem) {
  auto ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
  SSL_CTX* native = ctx->native_handle();
  if (auto s = net::apply_process_tls_profile(native); !s) return std::move(s).take_error();
  if (SSL_CTX_set1_sigalgs_list(native, signature_schemes) != 1) return err("the TLS library refused the signature schemes");
  if (auto s = net::trust_only_pem(native, root_pem); !s) return err("League client root certificate: " + s.error());
  return ctx;
}

class BeastChannel final : public WsChannel {
 public:
  BeastChannel(const asio::any_io_executor& ex, std::shared_ptr<ssl::context> tls)
      : tls_(std::move(tls)), ws_(ex, *tls_) {}

  rt::Task<Status> send_text(std::string text) override {
    ws_.text(true);
    auto [ec, n] = co_await ws_.async_write(asio::buffer(text), use_tuple);
    (void)n;
    throw_if_aborted(ec);
    if (ec) co_return err(ec.message());
    co_return ok_status();
  }

  rt::Task<WsMessage> read() override {
    buffer_.clear();
    auto [ec, n] = co_await ws_.async_read(buffer_, use_tuple);
    (void)n;
    throw_if_aborted(ec);
    // A Close frame from the server ends the read with `closed` once the
    // goodbye is done; a server that garbles the goodbye has still closed.
    if (ec == websocket::error::closed || (ec && ws_.reason().code != websocket::close_code::none)) {
      co_return WsMessage{WsMessage::Kind::closed, {}};
    }
    // The peer ended the connection without a Close frame, with or without
    // TLS close_notify: the plain end of the stream.
    if (ec == asio::error::eof || ec == ssl::error::stream_truncated) co_return WsMessage{WsMessage::Kind::ended, {}};
    if (ec) co_return WsMessage{WsMessage::Kind::failed, ec.message()};
    auto kind = ws_.got_text() ? WsMessage::Kind::text : WsMessage::Kind::binary;
    co_return WsMessage{kind, beast::buffers_to_string(buffer_.data())};
  }

  rt::Task<Status> open(const WsEndpoint& e) {
    auto& tcp = beast::get_lowest_layer(ws_);
    // One deadline for connect, TLS handshake and upgrade together.
    tcp.expires_after(e.handshake_timeout);
    asio::ip::tcp::endpoint at(asio::ip::address_v4::loopback(), e.port);
    {
      auto [ec] = co_await tcp.async_connect(at, use_tuple);
      throw_if_aborted(ec);
      if (ec) co_return err(ec.message());
    }
    {
      // No server name: the endpoint is an IP address, and the certificate's
      // names are not checked.
      auto [ec] = co_await ws_.next_layer().async_handshake(ssl::stream_base::client, use_tuple);
      throw_if_aborted(ec);
      if (ec) co_return err(ec.message());
    }
    ws_.read_message_max(max_message_bytes);
    ws_.set_option(websocket::stream_base::decorator([auth = e.authorization](websocket::request_type& req) {
      req.set(http::field::authorization, auth);
      req.erase(http::field::user_agent);
    }));
    websocket::response_type res;
    auto [ec] = co_await ws_.async_handshake(res, "127.0.0.1:" + std::to_string(e.port), "/", use_tuple);
    throw_if_aborted(ec);
    if (ec == websocket::error::upgrade_declined && res.result_int() != 0) {
      co_return err("the server refused the upgrade: " + std::to_string(res.result_int()) + " " +
                    std::string(http::obsolete_reason(res.result())));
    }
    if (ec) co_return err(ec.message());
    // From here on a quiet connection simply waits for its next frame.
    tcp.expires_never();
    co_return ok_status();
  }

 private:
  std::shared_ptr<ssl::context> tls_;  // outlives the stream that uses it
  Stream ws_;
  beast::flat_buffer buffer_;
};

}  // namespace

rt::Task<Result<std::unique_ptr<WsChannel>>> open_lcu_ws(WsEndpoint endpoint) {
  auto tls = build_lcu_tls_config(endpoint.root_pem);
  if (!tls) co_return std::move(tls).take_error();
  auto ex = co_await asio::this_coro::executor;
  auto channel = std::make_unique<BeastChannel>(ex, std::move(*tls));
  auto opened = co_await channel->open(endpoint);
  if (!opened) co_return std::move(opened).take_error();
  co_return std::unique_ptr<WsChannel>(std::move(channel));
}

}  // namespace qm::lcu_ws
