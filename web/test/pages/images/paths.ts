/** Where the tests' program keeps the file of an asset key. */
export function cachePath(key: string): string {
  return `/home/player/.local/share/com.varnel.quillmere/dragon_cache/${key.replace(/[^A-Za-z0-9._-]/g, "_")}.png`;
}
