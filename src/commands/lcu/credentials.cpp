#include <ostream>

#include "commands/lcu/lcu_internal.hpp"

namespace qm {

std::ostream& operator<<(std::ostream& os, const LcuCredentials& c) {
  return os << "LcuCredentials{port=" << c.port << ", token=<" << c.token.size() << " bytes>}";
}

LcuState::LcuState(std::string root_pem)
    : root_pem_(std::move(root_pem)), http_(make_lcu_http_client(root_pem_)) {}

std::optional<LcuCredentials> LcuState::credentials() const {
  std::lock_guard lock(mutex_);
  return credentials_;
}

bool LcuState::is_connected() const {
  std::lock_guard lock(mutex_);
  return credentials_.has_value();
}

LcuChange LcuState::update(const std::optional<LcuCredentials>& found) {
  std::lock_guard lock(mutex_);
  LcuChange change = LcuChange::none;
  if (!credentials_ && found) {
    change = LcuChange::detected;
  } else if (credentials_ && !found) {
    change = LcuChange::gone;
  } else if (credentials_ && found && !(*credentials_ == *found)) {
    change = LcuChange::restarted;
  }
  if (change != LcuChange::none) credentials_ = found;
  return change;
}

bool lcu_state_is_connected(const LcuState& state) { return state.is_connected(); }

std::string base64_encode(std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(alphabet[(v >> 18) & 63]);
    out.push_back(alphabet[(v >> 12) & 63]);
    out.push_back(alphabet[(v >> 6) & 63]);
    out.push_back(alphabet[v & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(alphabet[(v >> 18) & 63]);
    out.push_back(alphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? alphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string lcu_basic_authorization(const LcuCredentials& c) { return "Basic " + base64_encode("riot:" + c.token); }

}  // namespace qm
