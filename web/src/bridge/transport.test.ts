import { describe, expect, it } from "vitest";
import { createShellTransport } from "./transport";
import { assetUrl, errorMessage } from "./index";

type Req = { id: number; cmd: string; args: Record<string, unknown> };

// Plays the shell's injected script: records requests and answers by hand.
function fakeShell() {
  const target = new EventTarget();
  const requests: Req[] = [];
  target.addEventListener("quillmere:invoke", (e) => requests.push(JSON.parse((e as CustomEvent).detail)));
  const send = (type: string, detail: unknown) =>
    target.dispatchEvent(new CustomEvent(type, { detail: typeof detail === "string" ? detail : JSON.stringify(detail) }));
  return {
    target,
    requests,
    answer: (id: number, answer: unknown) => send("quillmere:reply", { id, answer }),
    raw: (type: string, text: string) => send(type, text),
    event: (event: string, payload: unknown) => send("quillmere:event", { event, payload }),
  };
}

describe("invoke", () => {
  it("correlates answers by id, resolves values and rejects with the plain error text", async () => {
    const shell = fakeShell();
    const t = createShellTransport(shell.target);
    const a = t.invoke("debug_set_channel", { channel: "lcu", enabled: true });
    const b = t.invoke("nope_not_a_command", {});
    const c = t.invoke("plugin:app|version", {});
    expect(shell.requests.map((r) => r.cmd)).toEqual(["debug_set_channel", "nope_not_a_command", "plugin:app|version"]);
    // Answers in another order than the calls.
    shell.answer(shell.requests[2].id, { ok: true, value: "0.3.0" });
    shell.answer(shell.requests[1].id, { ok: false, error: "Command nope_not_a_command not found" });
    shell.answer(shell.requests[0].id, { ok: true, value: null });
    await expect(c).resolves.toBe("0.3.0");
    await expect(b).rejects.toBe("Command nope_not_a_command not found");
    await expect(a).resolves.toBeNull();
  });

  it("leaves arguments without a value out of the JSON", () => {
    const shell = fakeShell();
    const t = createShellTransport(shell.target);
    void t.invoke("lolalytics_get_tierlist", { tier: "gold", lane: undefined, region: null });
    expect(shell.requests[0].args).toEqual({ tier: "gold", region: null });
    expect("lane" in shell.requests[0].args).toBe(false);
  });

  it("ignores malformed or unknown replies and keeps waiting for the real one", async () => {
    const shell = fakeShell();
    const t = createShellTransport(shell.target);
    const p = t.invoke("telemetry_set_enabled", { enabled: true });
    const id = shell.requests[0].id;
    for (const text of ["not json", "[]", '{"id":"1"}', JSON.stringify({ id: id + 100, answer: { ok: true } })]) {
      shell.raw("quillmere:reply", text);
    }
    shell.answer(id, { ok: false, error: "invalid args `enabled` for command `telemetry_set_enabled`: x" });
    await expect(p).rejects.toBe("invalid args `enabled` for command `telemetry_set_enabled`: x");
  });
});

describe("events", () => {
  it("registers once per event name, delivers in order and unregisters with the last handler", async () => {
    const shell = fakeShell();
    const t = createShellTransport(shell.target);
    const got: string[] = [];
    const p1 = t.listen("lcu-status", (v) => got.push(`a${v}`));
    expect(shell.requests).toHaveLength(1);
    expect(shell.requests[0]).toMatchObject({ cmd: "plugin:event|listen", args: { event: "lcu-status" } });
    shell.answer(shell.requests[0].id, { ok: true, value: null });
    const stopA = await p1;
    const stopB = await t.listen("lcu-status", (v) => got.push(`b${v}`));
    expect(shell.requests).toHaveLength(1);

    for (let i = 0; i < 5; i++) shell.event("lcu-status", i);
    shell.event("champ-select:update", { phase: "None" });
    expect(got).toEqual(["a0", "b0", "a1", "b1", "a2", "b2", "a3", "b3", "a4", "b4"]);

    stopA();
    stopA();
    expect(shell.requests).toHaveLength(1);
    stopB();
    expect(shell.requests[1]).toMatchObject({ cmd: "plugin:event|unlisten", args: { event: "lcu-status" } });
    shell.event("lcu-status", 9);
    expect(got).toHaveLength(10);
  });

  it("rejects and forgets the handler when the program refuses the registration", async () => {
    const shell = fakeShell();
    const t = createShellTransport(shell.target);
    const got: unknown[] = [];
    const p = t.listen("lcu-status", (v) => got.push(v));
    shell.answer(shell.requests[0].id, { ok: false, error: "Command plugin:event|listen not allowed by ACL" });
    await expect(p).rejects.toBe("Command plugin:event|listen not allowed by ACL");
    shell.event("lcu-status", true);
    expect(got).toEqual([]);
  });
});

describe("assetUrl", () => {
  it.each([
    ["/home/a/.local/share/com.varnel.quillmere/dragon_cache/x.png", "asset://localhost/%2Fhome%2Fa%2F.local%2Fshare%2Fcom.varnel.quillmere%2Fdragon_cache%2Fx.png"],
    ["/tmp/a b/#?%.png", "asset://localhost/%2Ftmp%2Fa%20b%2F%23%3F%25.png"],
  ])("encodes %s as one path segment", (path, url) => {
    expect(assetUrl(path)).toBe(url);
  });
});

describe("errorMessage", () => {
  it.each<[string, unknown, string | undefined, string]>([
    ["a command's plain error text", "Summoner not found on any region", undefined, "Summoner not found on any region"],
    ["the page's own error object", new Error("No build data available. Try a different filter."), undefined, "No build data available. Try a different filter."],
    ["an object with a message", { message: "rate limited — try again shortly" }, undefined, "rate limited — try again shortly"],
    ["a number", 404, undefined, "404"],
    ["an error without a message", new Error(""), undefined, "Unknown error"],
    ["nothing", undefined, undefined, "Unknown error"],
    ["null, with the search box's fallback", null, "Player not found", "Player not found"],
    ["an object without a message", { code: 7 }, "Player not found", "Player not found"],
  ])("shows %s", (_name, err, fallback, shown) => {
    expect(errorMessage(err, fallback)).toBe(shown);
  });
});
