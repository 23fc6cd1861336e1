// The operating system and processor of the web view, from its user-agent
// text, for the analytics super properties.

export interface Platform {
  os: "macos" | "windows" | "linux" | "unknown";
  os_arch: "arm64" | "x86_64" | "unknown";
}

export function detectPlatform(userAgent: string | undefined | null): Platform {
  const ua = (userAgent ?? "").toLowerCase();
  const has = (...words: string[]) => words.some((w) => ua.includes(w.toLowerCase()));
  const os: Platform["os"] = has("Mac OS X", "Macintosh")
    ? "macos"
    : has("Windows")
      ? "windows"
      : has("Linux")
        ? "linux"
        : "unknown";
  const os_arch: Platform["os_arch"] = has("arm64", "aarch64")
    ? "arm64"
    : has("x86_64", "x64", "Win64", "WOW64", "Intel")
      ? "x86_64"
      : "unknown";
  return { os, os_arch };
}
