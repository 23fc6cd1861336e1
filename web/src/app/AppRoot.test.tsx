import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { MemoryRouter, useLocation, useNavigate } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import { startTelemetry } from "../analytics/analytics";
import { freshPage } from "../../test/harness";
import { ERROR_BOUNDARY_HANDLER, ErrorBoundary } from "./ErrorBoundary";
import { useTrackPageViews } from "./pageViews";
import { refreshCounter, useRefreshCounter } from "../state/refreshCounter";
import { SPLASH_FADE_MS, SPLASH_MAX_MS, SPLASH_MIN_MS, SplashScreen } from "./SplashScreen";

const relay = { host: "https://relay.test", projectKey: "phc_x" };

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function Go({ to }: { to: string }) {
  const navigate = useNavigate();
  return <button onClick={() => navigate(to)}>go {to}</button>;
}

describe("the error boundary", () => {
  function Screen() {
    const [ok] = useState(false);
    if (!ok && window.__bomb) throw new TypeError("no runes: Faker#KR1");
    return <p>screen</p>;
  }
  // As the application root does: the route area is made anew on a refresh,
  // and a new route draws its screen anew.
  function Area() {
    const counter = useRefreshCounter();
    const { pathname } = useLocation();
    return <Screen key={`${counter} ${pathname}`} />;
  }

  it("shows the failure, reports it, and gives the screen a fresh start on a new route or a refresh", async () => {
    const { analytics } = freshPage({ analytics: relay });
    await startTelemetry(true);
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    window.__bomb = true;
    render(
      <MemoryRouter initialEntries={["/summoner-profile/euw1/Faker/KR1"]}>
        <Go to="/tierlist" />
        <Go to="/settings" />
        <ErrorBoundary>
          <Area />
        </ErrorBoundary>
      </MemoryRouter>,
    );
    expect(screen.getByRole("alert").textContent).toBe("Something broke.no runes: Faker#KR1");
    const [err, props] = analytics.exceptions()[0];
    expect(err.message).toBe("no runes: <name>#<tag>");
    expect(props).toMatchObject({ source_handler: ERROR_BOUNDARY_HANDLER, route: "/summoner-profile/:region/:gameName/:tagLine" });
    expect(String(props!.component_stack)).toContain("Screen");

    window.__bomb = false;
    fireEvent.click(screen.getByText("go /tierlist"));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("screen")).toBeTruthy();

    // A screen that fails on its first drawing after a refresh or a new
    // route is caught in that drawing: one failure, one report.
    window.__bomb = true;
    act(() => refreshCounter.raise());
    expect(screen.getByRole("alert")).toBeTruthy();
    expect(analytics.exceptions()).toHaveLength(2);
    window.__bomb = false;
    act(() => refreshCounter.raise());
    expect(screen.getByText("screen")).toBeTruthy();
    window.__bomb = true;
    fireEvent.click(screen.getByText("go /settings"));
    expect(screen.getByRole("alert")).toBeTruthy();
    expect(analytics.exceptions().map(([, p]) => p!.route)).toEqual([
      "/summoner-profile/:region/:gameName/:tagLine",
      "/tierlist",
      "/settings",
    ]);
  });
});

describe("page views", () => {
  it("send the route pattern for the first path and every change, not the path", async () => {
    const { analytics } = freshPage({ analytics: relay });
    await startTelemetry(true);
    const Views = () => {
      useTrackPageViews();
      return null;
    };
    render(
      <MemoryRouter initialEntries={["/"]}>
        <Views />
        <Go to="/summoner-profile/euw1/Hide%20on%20bush/KR1" />
        <Go to="/champion/ahri/gold" />
        <Go to="/nowhere" />
      </MemoryRouter>,
    );
    for (const b of screen.getAllByRole("button")) fireEvent.click(b);
    const views = analytics.calls.filter((c) => c.method === "capture").map((c) => c.args[1]);
    expect(views).toEqual([
      { $current_url: "app://desktop/", page: "home", pathname: "/" },
      {
        $current_url: "app://desktop/summoner-profile/:region/:gameName/:tagLine",
        page: "summoner-profile",
        pathname: "/summoner-profile/:region/:gameName/:tagLine",
      },
      { $current_url: "app://desktop/champion/:slug/:tier?/:lane?/:region?", page: "champion-detail", pathname: "/champion/:slug/:tier?/:lane?/:region?" },
      { $current_url: "app://desktop*", page: "unknown", pathname: "*" },
    ]);
  });
});

describe("the splash", () => {
  const phase = () => document.querySelector("[data-splash]")?.getAttribute("data-splash") ?? "gone";

  it.each([
    ["a page drawn at once", true, SPLASH_MIN_MS],
    ["a page never drawn", false, SPLASH_MAX_MS],
  ])("%s fades after its time and is gone 220 ms later", (_, ready, fadesAt) => {
    vi.useFakeTimers();
    render(<SplashScreen ready={ready} />);
    act(() => vi.advanceTimersByTime(fadesAt - 1));
    expect(phase()).toBe("in");
    act(() => vi.advanceTimersByTime(1));
    expect(phase()).toBe("out");
    act(() => vi.advanceTimersByTime(SPLASH_FADE_MS - 1));
    expect(phase()).toBe("out");
    act(() => vi.advanceTimersByTime(1));
    expect(phase()).toBe("gone");
  });

  it("waits for the page to be drawn after its shortest time", () => {
    vi.useFakeTimers();
    const { rerender } = render(<SplashScreen ready={false} />);
    act(() => vi.advanceTimersByTime(2000));
    expect(phase()).toBe("in");
    rerender(<SplashScreen ready />);
    expect(phase()).toBe("out");
  });

  it("lets every click through and hides from assistive technology", () => {
    render(<SplashScreen ready={false} />);
    const layer = document.querySelector("[data-splash]")!;
    expect(layer.getAttribute("aria-hidden")).toBe("true");
    expect(layer.className).toContain("pointer-events-none");
  });
});

declare global {
  interface Window {
    __bomb?: boolean;
  }
}
