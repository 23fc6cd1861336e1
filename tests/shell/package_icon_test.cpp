// The desktop's icon (packaging/com.varnel.quillmere.svg, rendered by the
// build at every size) is the window's own drawn icon: at the window icon's
// 32 px the two agree but for the smoothing of edges.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "shell/gtk/context.hpp"

namespace {

TEST(PackageIcon, TheRenderedIconIsTheWindowsOwn) {
  const auto png = std::filesystem::path(QM_ARTIFACTS).parent_path() / "packaging/icons/32x32/apps/com.varnel.quillmere.png";
  GError* error = nullptr;
  GdkPixbuf* rendered = gdk_pixbuf_new_from_file(png.c_str(), &error);
  ASSERT_NE(rendered, nullptr) << png << ": " << (error ? error->message : "");
  const qm::desktop::Icon own = qm::desktop::default_window_icon();
  ASSERT_EQ(gdk_pixbuf_get_width(rendered), own.width);
  ASSERT_EQ(gdk_pixbuf_get_height(rendered), own.height);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(rendered));

  const guchar* pixels = gdk_pixbuf_get_pixels(rendered);
  const int stride = gdk_pixbuf_get_rowstride(rendered);
  int far = 0;
  for (int y = 0; y < own.height; ++y) {
    for (int x = 0; x < own.width; ++x) {
      const guchar* r = pixels + y * stride + x * 4;
      const std::uint8_t* o = &own.rgba[(y * own.width + x) * 4];
      // Colours weighted by coverage, so a transparent corner's colour does not count.
      int worst = std::abs(r[3] - o[3]);
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(r[c] * r[3] - o[c] * o[3]) / 255);
      if (worst > 64) ++far;
    }
  }
  // Edges fall on other sides of a half pixel; shapes that moved would not.
  EXPECT_LE(far, own.width * own.height / 20) << far << " of 1024 pixels differ";
  g_object_unref(rendered);
}

}  // namespace
