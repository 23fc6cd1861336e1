// The real program under Xvfb shows pictures from its static-data cache: the
// page asks dd_get_asset for each image, the back end fills the cache from
// the simulated Data Dragon and CommunityDragon, and the page shows the
// cached files through asset:// addresses built the way the page's bridge
// builds them. Files outside the cache are refused, however they are named.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <functional>
#include <cstdlib>

#include "shell/window_harness.hpp"
#include "support/peersim.hpp"

namespace qm::test {
namespace {

// ---- small real images ---------------------------------------------------------

std::uint32_t crc32(std::string_view bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

void chunk(std::string& png, std::string_view type, std::string_view data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  std::string body(type);
  body += data;
  png += body;
  put32(png, crc32(body));
}

// A w x h RGB PNG; the pixel data goes into stored (uncompressed) deflate
// blocks, which every decoder reads.
std::string make_png(int w, int h, const std::function<Rgb(int, int)>& pixel) {
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw += '\0';  // filter: none
    for (int x = 0; x < w; ++x) {
      Rgb p = pixel(x, y);
      raw += static_cast<char>(p.r);
      raw += static_cast<char>(p.g);
      raw += static_cast<char>(p.b);
    }
  }
  std::string z = "\x78\x01";
  for (std::size_t pos = 0; pos < raw.size() || pos == 0;) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    const bool last = pos + n >= raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xff);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xff);
    z += static_cast<char>((~n >> 8) & 0xff);
    z.append(raw, pos, n);
    pos += n;
    if (last) break;
  }
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put32(ihdr, static_cast<std::uint32_t>(w));
  put32(ihdr, static_cast<std::uint32_t>(h));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}

// A 64 x 64 tile: a diagonal gradient between two colours with a light
// ring, so each picture is told apart at a glance and a broken decode shows.
std::string tile(Rgb from, Rgb to) {
  return make_png(64, 64, [&](int x, int y) {
    const double t = (x + y) / 126.0;
    Rgb p{static_cast<int>(from.r + (to.r - from.r) * t), static_cast<int>(from.g + (to.g - from.g) * t),
          static_cast<int>(from.b + (to.b - from.b) * t)};
    const int dx = x - 32, dy = y - 32, d2 = dx * dx + dy * dy;
    if (d2 >= 18 * 18 && d2 <= 22 * 22) p = {240, 236, 228};
    return p;
  });
}

std::string base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// ---- the pictures the page asks for --------------------------------------------

const std::string kGameData = "/latest/plugins/rcp-be-lol-game-data/global/default/";

struct Picture {
  std::string label;
  Json request;
  std::string peer;
  std::string upstream_path;
  Rgb from, to;
};

std::vector<Picture> pictures() {
  return {
      {"ProfileIcon:29", {{"type", "ProfileIcon"}, {"icon_id", 29}}, "ddragon", "/cdn/15.12.1/img/profileicon/29.png",
       {60, 80, 160}, {20, 20, 60}},
      {"ItemIcon:3031", {{"type", "ItemIcon"}, {"item_id", 3031}}, "ddragon", "/cdn/15.12.1/img/item/3031.png",
       {232, 154, 60}, {70, 30, 10}},
      {"ItemIcon:6672", {{"type", "ItemIcon"}, {"item_id", 6672}}, "ddragon", "/cdn/15.12.1/img/item/6672.png",
       {226, 93, 74}, {60, 10, 20}},
      {"SummonerSpell:SummonerFlash", {{"type", "SummonerSpell"}, {"spell_key", "SummonerFlash"}}, "ddragon",
       "/cdn/15.12.1/img/spell/SummonerFlash.png", {232, 194, 71}, {90, 70, 10}},
      {"RuneIcon:Domination/Electrocute/Electrocute.png",
       {{"type", "RuneIcon"}, {"rune_path", "Domination/Electrocute/Electrocute.png"}}, "ddragon",
       "/cdn/img/perk-images/Styles/Domination/Electrocute/Electrocute.png", {200, 50, 60}, {30, 10, 40}},
      {"CdChampionIcon:103", {{"type", "CdChampionIcon"}, {"champion_id", 103}}, "cdragon",
       kGameData + "v1/champion-icons/103.png", {160, 136, 232}, {40, 20, 90}},
      {"CdGameAsset:statmodsadaptiveforceicon",
       {{"type", "CdGameAsset"}, {"path", "v1/perk-images/statmods/statmodsadaptiveforceicon.png"}}, "cdragon",
       kGameData + "v1/perk-images/statmods/statmodsadaptiveforceicon.png", {90, 181, 197}, {10, 50, 60}},
      {"CdRankedEmblem:GOLD", {{"type", "CdRankedEmblem"}, {"tier", "GOLD"}}, "cdragon",
       "/latest/plugins/rcp-fe-lol-shared-components/global/default/gold.png", {240, 192, 64}, {80, 60, 10}},
  };
}

// Runs in the page: asset addresses exactly as the page's bridge makes them
// (`assetUrl`), one labelled tile per picture over the page, and the outcome
// of each load.
constexpr std::string_view kGallery = R"js(
  const [shown, done] = arguments;
  const assetUrl = (path) => "asset://localhost/" + encodeURIComponent(path);
  const board = document.createElement("div");
  board.id = "qm-gallery";
  board.style.cssText = "position:fixed;inset:0;z-index:2147483647;background:#0d0d16;color:#e5e7eb;" +
    "font:12px sans-serif;padding:24px;display:flex;flex-direction:column;gap:18px";
  const section = (title) => {
    const h = document.createElement("div");
    h.textContent = title;
    h.style.cssText = "font-size:14px;font-weight:600;color:#9ca3af";
    const row = document.createElement("div");
    row.style.cssText = "display:flex;flex-wrap:wrap;gap:16px";
    board.append(h, row);
    return row;
  };
  const rows = { cache: section("From the static-data cache"), refused: section("Outside the allowed scope") };
  document.body.appendChild(board);
  const loads = shown.map(({ label, path, group }) => new Promise((resolve) => {
    const cell = document.createElement("div");
    cell.style.cssText = "display:flex;flex-direction:column;align-items:center;gap:6px;width:132px";
    const frame = document.createElement("div");
    frame.style.cssText = "width:64px;height:64px;border-radius:8px;overflow:hidden;background:rgba(255,255,255,.06)";
    const img = document.createElement("img");
    img.width = 64;
    img.height = 64;
    const caption = document.createElement("div");
    caption.style.cssText = "text-align:center;word-break:break-all;line-height:1.3";
    caption.textContent = label;
    const state = document.createElement("div");
    const finish = (ok) => {
      state.textContent = ok ? "shown" : "refused";
      state.style.color = ok ? "#4ea374" : "#e25d4a";
      resolve({ label, ok, width: img.naturalWidth, height: img.naturalHeight });
    };
    img.onload = () => finish(true);
    img.onerror = () => finish(false);
    img.src = assetUrl(path);
    frame.appendChild(img);
    cell.append(frame, caption, state);
    rows[group].appendChild(cell);
  }));
  Promise.all(loads).then((r) => requestAnimationFrame(() => requestAnimationFrame(() => done(r))));
)js";

std::string string_of(const Json& j) { return j.is_string() ? j.get<std::string>() : std::string(); }

TEST(PageImages, RealPicturesFromTheCacheAreShownAndFilesOutsideItAreRefused) {
  Peersim sim({"--peer", "ddragon", "--peer", "cdragon", "--peer", "riot_docs", "--quiet"});
  const auto all = pictures();
  std::map<std::string, std::string> served;  // label -> bytes
  for (const auto& p : all) {
    served[p.label] = tile(p.from, p.to);
    sim.script(Json{{"peer", p.peer},
                    {"path", p.upstream_path},
                    {"body_base64", base64(served[p.label])},
                    {"headers", {{"Content-Type", "image/png"}}}});
  }

  const fs::path settings_dir = make_temp_dir("page-images");
  Json settings = {{"ddragon_base_url", sim.url("ddragon")},
                   {"cdragon_base_url", sim.url("cdragon")},
                   {"queues_url", sim.url("riot_docs") + "/docs/lol/queues.json"},
                   {"extra_ca_certificate", sim.ca_pem()}};
  write_file(settings_dir / "settings.json", json::dump(settings));
  WindowOptions options;
  options.env["QUILLMERE_SETTINGS"] = (settings_dir / "settings.json").string();
  Window w(options);
  const fs::path cache = w.app_data() / "dragon_cache";

  // The page's calls: every picture's path, inside the cache, holding the
  // bytes the upstream served.
  Json shown = Json::array();
  for (const auto& p : all) {
    Json answer = w.call("dd_get_asset", Json{{"asset", p.request}});
    ASSERT_EQ(answer["ok"], true) << p.label << ": " << answer;
    const fs::path path = string_of(answer["value"]);
    EXPECT_EQ(fs::relative(path, cache).native().rfind("..", 0), std::string::npos) << path;
    EXPECT_EQ(read_file(path), served[p.label]) << p.label;
    shown.push_back({{"label", p.label}, {"path", path.string()}, {"group", "cache"}});
  }

  // Files the page must not reach: beside the cache, climbing out of it, a
  // link in it that leads out, a system file. The same picture inside the
  // cache, under a name of its own, shows that only the place refuses it.
  const std::string picture = served["ItemIcon:3031"];
  write_file(w.app_data() / "outside.png", picture);
  write_file(cache / "copy-inside.png", picture);
  std::error_code ec;
  fs::create_symlink(w.app_data() / "outside.png", cache / "link-out.png", ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::vector<std::pair<std::string, fs::path>> refused = {
      {"beside the cache", w.app_data() / "outside.png"},
      {"climbing out with ..", cache / ".." / "outside.png"},
      {"a link leading out", cache / "link-out.png"},
      {"a system file", "/etc/hostname"},
  };
  shown.push_back({{"label", "copy inside the cache"}, {"path", (cache / "copy-inside.png").string()}, {"group", "cache"}});
  for (const auto& [label, path] : refused) shown.push_back({{"label", label}, {"path", path.string()}, {"group", "refused"}});

  Json results = w.exec_async(std::string(kGallery), Json::array({shown}));
  ASSERT_TRUE(results.is_array()) << results;
  ASSERT_EQ(results.size(), shown.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Json& r = results[i];
    const bool inside = shown[i]["group"] == "cache";
    EXPECT_EQ(r["ok"], inside) << r;
    if (inside) {
      EXPECT_EQ(r["width"], 64) << r;
      EXPECT_EQ(r["height"], 64) << r;
    }
  }

  // The picture to look at.
  fs::create_directories(QM_ARTIFACTS);
  const std::string shot = std::string(QM_ARTIFACTS) + "/page_images.png";
  // The first picture is painted, not only decoded: a pixel 10 px into it
  // has the gradient's colour there (the window sits at the screen's origin).
  Json rect = w.exec("const r = document.querySelector('#qm-gallery img').getBoundingClientRect(); return [r.x, r.y];");
  const int x = static_cast<int>(rect[0].get<double>()) + 10, y = static_cast<int>(rect[1].get<double>()) + 10;
  const Rgb want = {54, 70, 138};  // 20/126 of the way from (60, 80, 160) to (20, 20, 60)
  const auto near = [](int a, int b) { return std::abs(a - b) <= 6; };
  const Rgb got = screen_pixel_until(shot, x, y, [&](const Rgb& c) {
    return near(c.r, want.r) && near(c.g, want.g) && near(c.b, want.b);
  });
  EXPECT_NEAR(got.r, want.r, 6) << got;
  EXPECT_NEAR(got.g, want.g, 6) << got;
  EXPECT_NEAR(got.b, want.b, 6) << got;
  std::cout << "screenshot: " << shot << "\n";
  fs::remove_all(settings_dir, ec);
}

}  // namespace
}  // namespace qm::test
