import { describe, expect, it } from "vitest";
import { detectPlatform } from "./platform";

describe("detectPlatform", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/125", "windows", "x86_64"],
    ["Mozilla/5.0 (Windows NT 10.0; WOW64)", "windows", "x86_64"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15", "macos", "x86_64"],
    ["Mozilla/5.0 (Macintosh; arm64 Mac OS X)", "macos", "arm64"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "linux", "x86_64"],
    ["Mozilla/5.0 (X11; Linux aarch64)", "linux", "arm64"],
    // The first match wins: "Mac OS X" before "Linux".
    ["mozilla (mac os x; linux)", "macos", "unknown"],
    ["", "unknown", "unknown"],
    [undefined, "unknown", "unknown"],
  ])("%s", (ua, os, arch) => {
    expect(detectPlatform(ua)).toEqual({ os, os_arch: arch });
  });
});
