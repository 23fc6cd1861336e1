// The window's first frame: the start-up splash, written into the document
// at build time from the page's own component, so the web view paints it as
// soon as the HTML is parsed instead of after the first script has loaded,
// run and drawn. The script's first drawing replaces it with its own copy
// (React clears the root's children), which looks the same.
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

export function firstFrame(): Plugin {
  return {
    name: "quillmere-first-frame",
    transformIndexHtml: {
      async handler(html, ctx) {
        if (ctx.path !== "/index.html") return html;
        if (!html.includes(EMPTY_ROOT)) throw new Error(`index.html has no ${EMPTY_ROOT} to draw the first frame in`);
        return html.replace(EMPTY_ROOT, `<body id="root">${await stillSplashMarkup()}</body>`);
      },
    },
  };
}
