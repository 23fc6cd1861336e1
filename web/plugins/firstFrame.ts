// The window's first frame: the start-up splash, written into the document
// at build time from the page's own component, so the web view paints it as
// soon as the HTML and its style sheet are in, instead of after the first
// script has loaded, run and drawn. The script's first drawing replaces it
// with its own copy (React clears the root's children), which looks the same.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { runnerImport, type Plugin } from "vite";
import type * as Splash from "../src/app/SplashScreen";

const EMPTY_ROOT = '<body id="root"></body>';
const splashModule = decodeURIComponent(new URL("../src/app/SplashScreen.tsx", import.meta.url).pathname);

/** The splash as the document draws it, before any script. */
export async function stillSplashMarkup(): Promise<string> {
  // Loaded anew each time, so the dev server's document follows an edit too.
  const { module } = await runnerImport<typeof Splash>(splashModule, { configFile: false, logLevel: "silent" });
  return renderToStaticMarkup(createElement(module.SplashLayer, { phase: "still" }));
}

const styleSheet = /[ \t]*<link rel="stylesheet"[^>]*>\n?/g;

/**
 * The built document's style sheets ahead of its scripts. The web view
 * paints the first frame once the sheets are in; asked for after the first
 * script, the sheet came in behind that script's half megabyte, and the
 * window's first frame often only after the script had been taken in too,
 * some 40 ms later (bench/window_startup).
 */
export function sheetsFirst(html: string): string {
  const sheets = html.match(styleSheet) ?? [];
  const rest = html.replace(styleSheet, "");
  const script = rest.search(/[ \t]*<script\b/);
  if (script < 0) return html;
  return rest.slice(0, script) + sheets.join("") + rest.slice(script);
}

export function firstFrame(): Plugin[] {
  return [
    {
      name: "quillmere-first-frame",
      transformIndexHtml: {
        async handler(html, ctx) {
          if (ctx.path !== "/index.html") return html;
          if (!html.includes(EMPTY_ROOT)) throw new Error(`index.html has no ${EMPTY_ROOT} to draw the first frame in`);
          return html.replace(EMPTY_ROOT, `<body id="root">${await stillSplashMarkup()}</body>`);
        },
      },
    },
    {
      // After the build has written its script and sheet tags in.
      name: "quillmere-sheets-first",
      apply: "build",
      transformIndexHtml: { order: "post", handler: sheetsFirst },
    },
  ];
}
