#pragma once
// The window tests' clock of the page's timers. The program runs it in the
// page's own world before any script of the page (--test-page-script), so
// every setTimeout of the page goes through it. It keeps time as the browser
// does until a test pauses it; paused, no timer of the page that is due later
// fires until the test moves the clock on (window.__qmClock.tick(ms)), and
// then those that have come due fire in the order of their times, each with
// the clock at its own time, as they would have. A timer due at once still
// runs as the event loop gets to it, so the page's own work goes on; nothing
// but setTimeout is touched (intervals, animation frames and Date keep the
// browser's time). A document started while the window's name is
// "qm.test.clock=paused" (a name outlives a reload) is paused from its first
// script: a test names the window so before it reloads the page.
#include <string_view>

namespace qm::test {

inline constexpr std::string_view page_clock_script = R"js(
(() => {
  "use strict";
  const nativeSet = window.setTimeout.bind(window);
  const nativeClear = window.clearTimeout.bind(window);
  // id -> { at, fn, args, seq, native }: `native` is the browser's timer while
  // the clock runs, null while the timer is held.
  const timers = new Map();
  let paused = false;
  let frozen = 0;  // the clock's time while paused: whole milliseconds, so sums are exact
  let seq = 0;
  let nextHeldId = 2 ** 30;  // above any id the browser hands out
  const now = () => (paused ? frozen : performance.now());

  const arm = (id, t) => {
    t.native = nativeSet(() => {
      timers.delete(id);
      t.fn(...t.args);
    }, Math.max(0, t.at - performance.now()));
  };

  window.setTimeout = function setTimeout(fn, delay, ...args) {
    if (typeof fn !== "function") return nativeSet(fn, delay, ...args);
    const ms = Math.max(0, Math.ceil(Number(delay) || 0));
    const t = { at: now() + ms, delay: ms, fn, args, seq: seq++, native: null };
    if (!paused || ms === 0) {
      const id = nativeSet(() => {
        timers.delete(id);
        fn(...args);
      }, ms);
      t.native = id;
      timers.set(id, t);
      return id;
    }
    const id = nextHeldId++;
    timers.set(id, t);
    return id;
  };
  window.clearTimeout = function clearTimeout(id) {
    const t = timers.get(id);
    if (!t) return nativeClear(id);
    timers.delete(id);
    if (t.native !== null) nativeClear(t.native);
  };

  const fire = (id, t) => {
    timers.delete(id);
    try {
      t.fn(...t.args);
    } catch (e) {
      // Reported as the browser would, without ending the tick.
      nativeSet(() => {
        throw e;
      }, 0);
    }
  };

  window.__qmClock = {
    paused: () => paused,
    now,
    // The timers held now, soonest first: when each was asked for (delay)
    // and when it fires, on this clock.
    held: () =>
      [...timers.values()]
        .filter((t) => t.native === null)
        .sort((a, b) => a.at - b.at || a.seq - b.seq)
        .map((t) => ({ delay: t.delay, at: t.at })),
    // Holds every timer of the page that is not due at once.
    pause() {
      if (paused) return;
      const at = Math.ceil(performance.now());
      for (const t of timers.values()) {
        if (t.native === null) continue;
        nativeClear(t.native);
        t.native = null;
        t.at = Math.max(Math.ceil(t.at), at);
      }
      frozen = at;
      paused = true;
    },
    // Moves the paused clock on by `ms` (whole); answers how many timers fired.
    tick(ms) {
      if (!paused) throw new Error("the page's clock is not paused");
      const until = frozen + Math.round(ms);
      let fired = 0;
      for (;;) {
        let next = null;
        for (const [id, t] of timers) {
          if (t.native !== null || t.at > until) continue;
          if (!next || t.at < next[1].at || (t.at === next[1].at && t.seq < next[1].seq)) next = [id, t];
        }
        if (!next) break;
        frozen = next[1].at;
        fire(next[0], next[1]);
        fired += 1;
      }
      frozen = until;
      return fired;
    },
    // Back to the browser's time: what is held fires when its time left has passed.
    resume() {
      if (!paused) return;
      const left = [...timers.entries()].filter(([, t]) => t.native === null);
      const base = performance.now();
      for (const [id, t] of left) {
        t.at = base + (t.at - frozen);
        arm(id, t);
      }
      paused = false;
    },
  };
  if (window.name === "qm.test.clock=paused") {
    window.name = "";
    window.__qmClock.pause();
  }
})();
)js";

}  // namespace qm::test
