// The body of the rune, shard, spell and ability tooltips.
import type { ReactNode } from "react";
import { DescriptionSurface } from "../../components/DescriptionSurface";
import { sanitizeDescription } from "../../gamedata";

export function TooltipCard({
  icon,
  title,
  subtitle,
  description,
}: {
  icon: ReactNode;
  title: string;
  subtitle?: string;
  description?: string | null;
}) {
  return (
    <div data-tooltip-card className="w-[18rem]">
      <div className="flex items-center gap-2">
        <span className="shrink-0">{icon}</span>
        <div className="min-w-0">
          <div className="truncate font-semibold">{title}</div>
          {subtitle && <div className="truncate text-[var(--muted-foreground)]">{subtitle}</div>}
        </div>
      </div>
      {description ? <DescriptionSurface className="mt-2 leading-snug" html={sanitizeDescription(description)} /> : null}
    </div>
  );
}
