#include "commands/dragon/catalogue.hpp"

namespace qm::dragon {

rt::Task<Result<std::string>> fetch_upstream_text(net::HttpClient client, std::string url, UpstreamTexts texts) {
  net::Request request("GET", std::move(url));
  auto response = co_await client.send(std::move(request));
  if (!response) co_return err(texts.fetch + ": " + response.error());
  if (auto body = body_complete(*response); !body) co_return err(texts.parse + ": " + body.error());
  co_return response->text();
}

}  // namespace qm::dragon
