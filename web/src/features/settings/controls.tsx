// The settings page's row and switch.
import type { ReactNode } from "react";

export function SettingRow({ label, description, children }: { label: string; description?: string; children: ReactNode }) {
  return (
    <div data-setting-row={label} className="flex items-center justify-between gap-6 border-b border-glass-border py-3 last:border-b-0">
      <div className="min-w-0">
        <p className="text-sm">{label}</p>
        {description !== undefined ? <p className="mt-0.5 text-xs text-muted-foreground">{description}</p> : null}
      </div>
      <div className="shrink-0">{children}</div>
    </div>
  );
}

export function ToggleSwitch({ checked, onChange, label }: { checked: boolean; onChange: (value: boolean) => void; label: string }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      onClick={() => onChange(!checked)}
      className={
        "relative inline-flex h-6 w-11 shrink-0 items-center rounded-full border border-glass-border outline-none transition-colors duration-150 " +
        "ease-[cubic-bezier(0.4,0,0.2,1)] focus-visible:ring-[3px] focus-visible:ring-ring/30 " +
        (checked ? "bg-primary/80" : "bg-glass")
      }
    >
      <span
        aria-hidden
        className={
          "absolute top-1/2 size-4 -translate-y-1/2 rounded-full bg-background shadow-sm transition-[left] duration-150 ease-[cubic-bezier(0.4,0,0.2,1)] " +
          (checked ? "left-6" : "left-1")
        }
      />
    </button>
  );
}
