// Shows sanitised game markup. It takes only what `sanitizeDescription` (or
// `itemDescriptionBody`, which ends in it) produced, so raw game text cannot
// reach the page's markup through here.
import { useMemo } from "react";
import type { SanitizedHtml } from "../gamedata/sanitize";
import "./description.css";

// Two line breaks in a row look like one. Removing whole tags from
// sanitised markup keeps it sanitised.
const REPEATED_BREAKS = /<br>(?:\s*<br>)+/g;

export function DescriptionSurface({ html, className = "" }: { html: SanitizedHtml; className?: string }) {
  const shown = useMemo(() => html.replace(REPEATED_BREAKS, "<br>"), [html]);
  return <div className={`description-surface ${className}`} dangerouslySetInnerHTML={{ __html: shown }} />;
}
