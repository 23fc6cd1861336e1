// The self-updater in the real window: the program copied to a folder of the
// test's own, its settings on the simulated update host and a key made for
// the test. The scheduled check announces the release; "Install & restart"
// replaces the copy with the signed bytes (a script that records how it was
// started) and starts it with the original arguments, after the stores were
// written.
#include <sys/stat.h>

#include "shell/window_harness.hpp"
#include "support/peersim.hpp"
#include "updater/minisign_tool.hpp"

namespace qm::test {
namespace {

struct Installed {
  fs::path dir, program, record, settings;
};

// The program as a user would have it: one file in a folder they own.
Installed copy_program(const fs::path& dir) {
  Installed i;
  i.dir = dir;
  i.program = dir / "app" / "quillmere";
  i.record = dir / "restarted-with";
  i.settings = dir / "settings.json";
  fs::create_directories(i.program.parent_path());
  fs::copy_file(QM_DESKTOP_BIN, i.program, fs::copy_options::overwrite_existing);
  ::chmod(i.program.c_str(), 0750);
  return i;
}

TEST(UpdateWindow, AnnouncesInstallsAndRestartsIntoTheSignedBytes) {
  Peersim sim({"--peer", "update_host"});
  TempDir keys;
  MinisignKey key(keys.path());
  const fs::path dir = make_temp_dir("update-window");
  Installed app = copy_program(dir);

  const std::string package = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + app.record.string() + "'\n";
  sim.call_peer("update_host", {{"action", "publish"},
                                {"version", "0.3.1"},
                                {"notes", "Faster champion select."},
                                {"package_base64", base64(package)},
                                {"signature", key.sign(package)}});
  Json settings = {{"updater_endpoint", sim.url("update_host") + "/latest.json"},
                   {"updater_pubkey", key.pubkey()},
                   {"extra_ca_certificate", sim.ca_pem()}};
  write_file(app.settings, json::dump(settings));

  WindowOptions options;
  options.program = app.program;
  options.env["QUILLMERE_SETTINGS"] = app.settings.string();
  Window w(options);

  // The scheduled check, 3 s after start (its timing is the page's own
  // tests' rule), announces the release.
  const auto text_shown = [&](const std::string& text) {
    return w.exec("return document.body.innerText.includes(arguments[0]);", Json::array({text})) == true;
  };
  ASSERT_TRUE(window_wait([&] { return text_shown("Update available — v0.3.1"); })) << w.stderr_text();
  EXPECT_TRUE(text_shown("Faster champion select."));
  EXPECT_TRUE(text_shown("Install & restart"));

  fs::create_directories(QM_ARTIFACTS);
  const std::string shot = std::string(QM_ARTIFACTS) + "/update-available.png";
  // The toast is painted, not only in the document: once it has slid in
  // (mounted, no transition of it running, its button still inside the
  // window), a pixel in the button (light on the dark page) is light on the
  // screen.
  const auto button_at = [&] {
    return w.exec(R"js(
      const b = [...document.querySelectorAll("button")].find((x) => x.textContent.trim() === "Install & restart");
      const r = b.getBoundingClientRect();
      const toast = b.closest("[data-sonner-toast]");
      const moving = !toast || toast.dataset.mounted !== "true" ||
        toast.getAnimations({ subtree: true }).some((a) => a.playState === "running");
      return [Math.round(r.x + r.width / 2), Math.round(r.y + 4), r.bottom <= innerHeight && !moving];
    )js");
  };
  // Where the button is is read again for each look at the screen: a toast
  // that is laid out anew (its fonts come, another toast joins the stack)
  // moves it, and a place read once may then fall on its label for good.
  Rgb got{-1, -1, -1};
  EXPECT_TRUE(window_wait([&] {
    Json at = button_at();
    if (at[2] != true) return false;
    if (auto p = screen_pixel(shot, at[0].get<int>(), at[1].get<int>())) got = *p;
    return got.r > 200 && got.g > 200 && got.b > 200 && button_at() == at;
  })) << got;
  std::cout << "screenshot: " << shot << "\n";

  // Nothing is fetched before the user asks for it.
  int packages = 0;
  for (const auto& r : sim.requests("update_host")) packages += r["path"].get<std::string>().rfind("/releases/", 0) == 0;
  EXPECT_EQ(packages, 0);

  Json clicked = w.exec(R"js(
    const b = [...document.querySelectorAll("button")].find((x) => x.textContent.trim() === "Install & restart");
    if (!b) return false;
    b.click();
    return true;
  )js");
  ASSERT_EQ(clicked, true);

  // The old process ends by itself once its successor is started.
  auto code = w.process().wait_for(wait_limit);
  ASSERT_TRUE(code) << w.stderr_text();
  EXPECT_EQ(*code, 0) << w.stderr_text();
  ASSERT_TRUE(wait_until([&] { return fs::exists(app.record); })) << w.stderr_text();

  // The signed bytes, with the old permission bits, started with the original arguments.
  EXPECT_EQ(read_file(app.program), package);
  struct stat st {};
  ASSERT_EQ(::stat(app.program.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_EQ(read_file(app.record), "--automation\n--test-hooks\n");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(app.program.parent_path())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"quillmere"});

  // The stores were written before the successor started.
  const fs::path stored = w.app_data() / "settings.json";
  ASSERT_TRUE(fs::exists(stored));
  auto doc = json::parse(read_file(stored));
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ((*doc)["app.last_launched_version"], "0.3.0");
  EXPECT_LE(fs::last_write_time(stored), fs::last_write_time(app.record));

  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(UpdateWindow, AKeyThatIsNoMinisignKeyEndsStartUp) {
  const fs::path dir = make_temp_dir("update-badkey");
  // Base64 text, so the settings' own check passes; but no key file.
  write_file(dir / "settings.json", R"({"updater_pubkey": "bm90IGEga2V5IGZpbGU="})");
  WindowOptions options;
  options.drive = false;
  options.env["QUILLMERE_SETTINGS"] = (dir / "settings.json").string();
  Window w(options);
  auto code = w.process().wait_for(wait_limit);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 1);
  EXPECT_NE(w.stderr_text().find("quillmere: settings: `updater_pubkey` must be a minisign public key"), std::string::npos)
      << w.stderr_text();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace qm::test
