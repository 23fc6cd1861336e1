#include "commands/dragon/catalogue.hpp"

#include "base/utf8.hpp"
#include "commands/dragon/asset_request.hpp"
#include "commands/dragon/conversions.hpp"
#include "commands/dragon/upstream.hpp"
#include "json/record.hpp"

namespace qm::dragon {
namespace {

const fs::path versioned = versioned_dir_rel;

template <class T>
std::string encode_list(const T& v) {
  return json::to_json_text(v);
}

std::string encode_abilities(const ChampionAbilities& v) {
  std::string out;
  out.reserve(128);
  serialize_champion_abilities(out, v);
  return out;
}

// A Data Dragon document of the current version: its text, or the texts' errors.
rt::Task<Result<std::string>> fetch_ddragon_document(net::HttpClient client, std::string origin, std::string version,
                                                     std::string file_name, UpstreamTexts texts) {
  auto url = ddragon_data_url(origin, version, file_name);
  if (!url) co_return err(texts.fetch + ": " + url.error());
  co_return co_await fetch_upstream_text(std::move(client), std::move(url).value(), std::move(texts));
}

rt::Task<Result<std::vector<QueueInfo>>> queues_upstream(StateSnapshot snap) {
  UpstreamTexts texts{"Failed to fetch queues", "Failed to parse queues"};
  auto text = co_await fetch_upstream_text(snap.client, snap.upstreams.queues, texts);
  if (!text) co_return std::move(text).take_error();
  auto list = deserialize_queue_info_list(*text);
  if (!list) co_return err(texts.parse + ": " + list.error());
  co_return list;
}

rt::Task<Result<std::vector<SummonerSpellInfo>>> spells_upstream(StateSnapshot snap, std::string version) {
  UpstreamTexts texts{"Failed to fetch summoner spells", "Failed to parse summoner spells"};
  auto text = co_await fetch_ddragon_document(snap.client, snap.upstreams.ddragon, version, "summoner.json", texts);
  if (!text) co_return std::move(text).take_error();
  auto doc = deserialize_spell_response(*text);
  if (!doc) co_return err(texts.parse + ": " + doc.error());
  co_return summoner_spells_from_response(std::move(doc).value());
}

rt::Task<Result<std::vector<ItemInfo>>> items_upstream(StateSnapshot snap, std::string version) {
  UpstreamTexts texts{"Failed to fetch items", "Failed to parse items"};
  auto text = co_await fetch_ddragon_document(snap.client, snap.upstreams.ddragon, version, "item.json", texts);
  if (!text) co_return std::move(text).take_error();
  auto doc = deserialize_item_response(*text);
  if (!doc) co_return err(texts.parse + ": " + doc.error());
  co_return items_from_response(std::move(doc).value());
}

rt::Task<Result<std::vector<RuneTreeFull>>> rune_trees_upstream(StateSnapshot snap, std::string version) {
  UpstreamTexts texts{"Failed to fetch rune trees", "Failed to parse rune trees"};
  auto text =
      co_await fetch_ddragon_document(snap.client, snap.upstreams.ddragon, version, "runesReforged.json", texts);
  if (!text) co_return std::move(text).take_error();
  auto doc = deserialize_rune_tree_raw_list(*text);
  if (!doc) co_return err(texts.parse + ": " + doc.error());
  co_return rune_trees_from_raw(std::move(doc).value());
}

rt::Task<Result<ChampionAbilities>> champion_upstream(StateSnapshot snap, std::int64_t champion_id) {
  const std::string id = std::to_string(champion_id);
  UpstreamTexts texts{"Failed to fetch champion " + id, "Failed to parse champion " + id};
  std::string url = cdragon_champion_url(snap.upstreams.cdragon, champion_id);
  auto text = co_await fetch_upstream_text(snap.client, std::move(url), texts);
  if (!text) co_return std::move(text).take_error();
  auto doc = deserialize_champion_json(*text);
  if (!doc) co_return err(texts.parse + ": " + doc.error());
  co_return champion_abilities_from_json(std::move(doc).value());
}

}  // namespace

rt::Task<Result<std::string>> fetch_upstream_text(net::HttpClient client, std::string url, UpstreamTexts texts) {
  net::Request request("GET", std::move(url));
  auto response = co_await client.send(std::move(request));
  if (!response) co_return err(texts.fetch + ": " + response.error());
  if (auto body = body_complete(*response); !body) co_return err(texts.parse + ": " + body.error());
  // Most bodies are valid UTF-8 already; only the others need the copy.
  if (is_utf8(response->body)) co_return std::move(response->body);
  co_return response->text();
}

rt::Task<Result<std::vector<QueueInfo>>> fetch_queues(DragonCacheState& state) {
  auto make = [](const StateSnapshot& snap, const std::string&) { return queues_upstream(snap); };
  const fs::path file = versioned / "queues.json";
  co_return co_await serve_catalogue<std::vector<QueueInfo>>(state, file,
                                                             &deserialize_queue_info_list,
                                                             &encode_list<std::vector<QueueInfo>>, make);
}

rt::Task<Result<std::vector<SummonerSpellInfo>>> fetch_summoner_spells(DragonCacheState& state) {
  auto make = [](const StateSnapshot& snap, const std::string& version) { return spells_upstream(snap, version); };
  const fs::path file = versioned / "summoner_spells-v3.json";
  co_return co_await serve_catalogue<std::vector<SummonerSpellInfo>>(
      state, file, &deserialize_summoner_spell_info_list,
      &encode_list<std::vector<SummonerSpellInfo>>, make);
}

rt::Task<Result<std::vector<ItemInfo>>> fetch_items(DragonCacheState& state) {
  auto make = [](const StateSnapshot& snap, const std::string& version) { return items_upstream(snap, version); };
  const fs::path file = versioned / "items.json";
  co_return co_await serve_catalogue<std::vector<ItemInfo>>(state, file,
                                                            &deserialize_item_info_list,
                                                            &encode_list<std::vector<ItemInfo>>, make);
}

rt::Task<Result<std::vector<RuneTreeFull>>> fetch_rune_trees(DragonCacheState& state) {
  auto make = [](const StateSnapshot& snap, const std::string& version) { return rune_trees_upstream(snap, version); };
  const fs::path file = versioned / "rune_trees.json";
  co_return co_await serve_catalogue<std::vector<RuneTreeFull>>(state, file,
                                                                &deserialize_rune_tree_full_list,
                                                                &encode_list<std::vector<RuneTreeFull>>, make);
}

rt::Task<Result<ChampionAbilities>> fetch_champion_abilities(DragonCacheState& state, std::int64_t champion_id) {
  auto make = [champion_id](const StateSnapshot& snap, const std::string&) {
    return champion_upstream(snap, champion_id);
  };
  const fs::path file = versioned / "champion-abilities-v3" / (std::to_string(champion_id) + ".json");
  co_return co_await serve_catalogue<ChampionAbilities>(state, file, &deserialize_champion_abilities,
                                                        &encode_abilities, make);
}

}  // namespace qm::dragon
