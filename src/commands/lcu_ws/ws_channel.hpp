#pragma once
// The League client's WebSocket as the event stream sees it: open, send a
// text frame, read the next message. The Beast implementation lives in
// ws_connection.cpp alone (it compiles slowly); tests put fakes in its place.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.hpp"
#include "runtime/runtime.hpp"

namespace qm::lcu_ws {

struct WsMessage {
  enum class Kind {
    text,    // a text frame; `data` is its payload
    binary,  // a binary frame (ignored by the session)
    closed,  // the server sent a Close frame
    ended,   // the connection ended without one
    failed,  // reading failed; `data` is the error text
  };
  Kind kind = Kind::ended;
  std::string data;
};

class WsChannel {
 public:
  virtual ~WsChannel() = default;
  // Waits until the frame is flushed; the error is the send error's text.
  virtual rt::Task<Status> send_text(std::string text) = 0;
  // Pings are answered inside; only the kinds above come out.
  virtual rt::Task<WsMessage> read() = 0;
};

struct WsEndpoint {
  std::uint16_t port = 0;
  std::string authorization;  // the whole header value, "Basic ..."
  std::string root_pem;       // the only trusted root
  // TCP connect, TLS handshake and upgrade together end after this long.
  std::chrono::milliseconds handshake_timeout{10'000};
};

// "wss://127.0.0.1:{port}/" over TLS 1.3/1.2 with the process TLS profile,
// the chain verified against `root_pem` and no host-name check. The error is
// the connection error's text. An abort of the calling task ends every wait
// here with operation_aborted thrown, never with a value.
rt::Task<Result<std::unique_ptr<WsChannel>>> open_lcu_ws(WsEndpoint endpoint);

}  // namespace qm::lcu_ws
