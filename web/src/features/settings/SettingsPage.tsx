// "/settings": the user's preferences, each taking effect at once, and the
// running version and game patch with a manual update check.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { useEffect, useState, type ReactNode } from "react";
import { toast } from "sonner";
import { appVersion, errorMessage, invoke } from "../../bridge";
import { BrandLockup } from "../../components/brand";
import { RankSelect, RegionSelect } from "../../components/filters";
import { applyTelemetryConsent, trackEvent } from "../../analytics/analytics";
import { autoImport, autoUpdate, champSelect, pickSuggestions, telemetry } from "../../stores/settings";
import { checkForUpdates } from "../update";
import { SettingRow, ToggleSwitch } from "./controls";

export const DD_VERSION_STALE_MS = 3_600_000;

export const ddVersionQuery = queryOptions({
  queryKey: ["dd-version"],
  queryFn: () => invoke("dd_get_version"),
  staleTime: DD_VERSION_STALE_MS,
});

/** "15.12.1" → "15.12"; a version without a dot stays whole. */
export function leaguePatch(version: unknown): string | null {
  if (typeof version !== "string" || version === "") return null;
  return version.split(".").slice(0, 2).join(".");
}

/**
 * A change the store could not write still holds in memory (the control
 * shows it and the page follows it); the toast says it will not outlive
 * this launch.
 */
export function saveSetting(write: Promise<void>): Promise<void> {
  return write.catch((err: unknown) => {
    toast.error("Couldn't save this setting", {
      description: `${errorMessage(err).replace(/\.$/, "")}. The change holds until QUILLMERE restarts.`,
    });
  });
}

/**
 * The user's choice takes effect before the store is asked to keep it: a
 * write that waits for the store's first load, or fails, must not let one
 * more event out after "off". Turning analytics off is recorded by the
 * consent itself, before it stops sending.
 */
export function setTelemetry(enabled: boolean): Promise<void> {
  applyTelemetryConsent(enabled);
  if (enabled) trackEvent("settings.telemetry_toggled", { enabled: true });
  return saveSetting(telemetry.update({ enabled }));
}

const DASH = "—";

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section data-settings-section={title} className="mt-6">
      <h2 className="mb-1 text-xs font-medium tracking-wide text-muted-foreground uppercase">{title}</h2>
      {children}
    </section>
  );
}

const figure = "font-mono text-xs text-muted-foreground tabular-nums";

export function SettingsPage() {
  const imports = autoImport.use();
  const hover = champSelect.use();
  const suggestions = pickSuggestions.use();
  const updates = autoUpdate.use();
  const consent = telemetry.use();
  const patch = leaguePatch(useQuery(ddVersionQuery).data);

  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let open = true;
    appVersion().then(
      (v) => open && setVersion(v),
      () => {},
    );
    return () => {
      open = false;
    };
  }, []);

  const [checking, setChecking] = useState(false);
  const checkNow = async () => {
    setChecking(true);
    try {
      await checkForUpdates({ silent: false });
    } finally {
      setChecking(false);
    }
  };

  return (
    <section data-screen="SettingsPage" className="pt-4">
      <div className="mb-4 flex items-center justify-between">
        <BrandLockup size="md" />
        <span className="text-xs text-muted-foreground uppercase" style={{ letterSpacing: "0.12em" }}>
          Settings
        </span>
      </div>
      <div className="glass-card p-6">
        <header>
          <h1 className="text-lg font-semibold">Settings</h1>
          <p className="text-sm text-muted-foreground">Preferences are saved locally.</p>
        </header>
        <Section title="Defaults">
          <SettingRow label="Default rank" description="Rank bucket used across the tierlist, champion pages, and champ select.">
            <RankSelect value={imports.tier} onChange={(tier) => void saveSetting(imports.update({ tier }))} />
          </SettingRow>
          <SettingRow label="Default region" description="Region bucket used across the tierlist, champion pages, and champ select.">
            <RegionSelect value={imports.region} onChange={(region) => void saveSetting(imports.update({ region }))} />
          </SettingRow>
        </Section>
        <Section title="Auto-import">
          <SettingRow label="Enable auto-import" description="Automatically apply runes and summoners during champ select in every queue.">
            <ToggleSwitch
              label="Enable auto-import"
              checked={imports.enabled}
              onChange={(enabled) => {
                trackEvent("settings.auto_import_toggled", { enabled });
                void saveSetting(imports.update({ enabled }));
              }}
            />
          </SettingRow>
        </Section>
        <Section title="Champ select">
          <SettingRow
            label="Show build while hovering"
            description="Show runes, spells, and items before locking in. Auto-import still follows its own setting."
          >
            <ToggleSwitch label="Show build while hovering" checked={hover.showHoverBuild} onChange={(showHoverBuild) => void saveSetting(hover.update({ showHoverBuild }))} />
          </SettingRow>
        </Section>
        <Section title="Pick suggestions">
          <SettingRow
            label="Only favorable matchups in my pool"
            description="Off includes familiar champions in tougher drafts. On requires favorable matchup data against the revealed enemy team."
          >
            <ToggleSwitch
              label="Only favorable matchups in my pool"
              checked={suggestions.favorableOnly}
              onChange={(favorableOnly) => void saveSetting(suggestions.update({ favorableOnly }))}
            />
          </SettingRow>
        </Section>
        <Section title="Updates">
          <SettingRow label="Current version" description="The build of QUILLMERE you're running.">
            <span data-app-version className={figure}>
              {version !== null ? `v${version}` : DASH}
            </span>
          </SettingRow>
          <SettingRow label="League patch" description="Current League of Legends patch.">
            <span data-league-patch className={figure}>
              {patch ?? DASH}
            </span>
          </SettingRow>
          <SettingRow label="Check for updates automatically" description="Checks on launch and every 6 hours while the app is open.">
            <ToggleSwitch
              label="Check for updates automatically"
              checked={updates.enabled}
              onChange={(enabled) => {
                trackEvent("settings.auto_update_toggled", { enabled });
                void saveSetting(updates.update({ enabled }));
              }}
            />
          </SettingRow>
          <SettingRow label="Check now" description="Manually check for a new release.">
            <button
              type="button"
              data-check-now
              disabled={checking}
              onClick={() => void checkNow()}
              className="glass-control h-7 rounded-md px-3 text-xs font-medium outline-none hover:bg-glass-heavy focus-visible:ring-[3px] focus-visible:ring-ring/30 disabled:opacity-60"
            >
              {checking ? "Checking…" : "Check"}
            </button>
          </SettingRow>
        </Section>
        <Section title="Telemetry">
          <p className="mb-1 text-xs text-muted-foreground">
            Send anonymous usage and crash reports to Quillmere. Riot IDs and summoner names are scrubbed before anything is sent.
          </p>
          <SettingRow label="Send anonymous usage and crash reports">
            <ToggleSwitch label="Send anonymous usage and crash reports" checked={consent.enabled} onChange={(enabled) => void setTelemetry(enabled)} />
          </SettingRow>
        </Section>
      </div>
    </section>
  );
}
