// The filter tables' pictures, drawn here so that no filter ever waits for a
// file or the network. Each keeps its own view box and is shown at 16 x 16.
import { useId, type ReactNode, type SVGProps } from "react";
import {
  buildModeOptions,
  laneOptions,
  opponentRoleOptions,
  rankOptions,
  regionOptions,
  type FilterOption,
  type OpponentRole,
  type RankId,
  type RegionId,
  type StatsLane,
} from "../../gamedata/vocabulary";

export type FilterIcon = (props: SVGProps<SVGSVGElement>) => ReactNode;

function glyph(width: number, height: number, body: ReactNode, name: string): FilterIcon {
  const Icon: FilterIcon = (props) => (
    <svg viewBox={`0 0 ${width} ${height}`} width={16} height={16} aria-hidden focusable="false" {...props}>
      {body}
    </svg>
  );
  Object.defineProperty(Icon, "name", { value: name });
  return Icon;
}

// --- rank buckets -----------------------------------------------------------

/** The shield of the apex tiers (master, grandmaster, challenger): one outline, two colours. */
const apexEmblem = (main: string, accent: string) => (
  <>
    <path d="M8.5 1 L15.5 4.5 L14 11 L8.5 14.5 L3 11 L1.5 4.5 Z" fill={main} />
    <path d="M8.5 4 L11.5 6 L10.8 9.5 L8.5 11.2 L6.2 9.5 L5.5 6 Z" fill={accent} />
    <path d="M8.5 0 L10 2.6 L8.5 2 L7 2.6 Z" fill={accent} />
  </>
);

/** A gem on a 20 x 20 grid (diamond, emerald, platinum). */
const gemEmblem = (main: string) => (
  <>
    <path d="M10 1 L18 7 L10 19 L2 7 Z" fill={main} />
    <path d="M10 1 L13.5 7 L10 19 L6.5 7 Z" fill="#fff" fillOpacity="0.25" />
    <path d="M2 7 H18" stroke="#fff" strokeOpacity="0.35" strokeWidth="1" />
  </>
);

/** A low crest of the lower tiers, on an 18 x 12 or 17 x 12/13 grid. */
const crestEmblem = (width: number, height: number, main: string) => (
  <>
    <path
      d={`M1 ${height * 0.3} L${width / 2} 1 L${width - 1} ${height * 0.3} L${width - 3} ${height - 1} H3 Z`}
      fill={main}
    />
    <path
      d={`M${width / 2} ${height * 0.3} L${width * 0.68} ${height * 0.62} H${width * 0.32} Z`}
      fill="#fff"
      fillOpacity="0.3"
    />
  </>
);

export const rankIcons = {
  oneTrick: glyph(
    16,
    16,
    <path d="M8 1 L9.8 5.8 L15 6 L10.9 9.2 L12.3 14.3 L8 11.4 L3.7 14.3 L5.1 9.2 L1 6 L6.2 5.8 Z" fill="#F6E1B5" />,
    "OneTrickIcon",
  ),
  challenger: glyph(17, 15, apexEmblem("#3FBFDD", "#F4C874"), "ChallengerIcon"),
  grandmaster: glyph(17, 15, apexEmblem("#CD4545", "#756572"), "GrandmasterIcon"),
  master: glyph(17, 15, apexEmblem("#9D48E0", "#A4584E"), "MasterIcon"),
  diamond: glyph(20, 20, gemEmblem("#8141EB"), "DiamondIcon"),
  emeraldPlus: glyph(
    48,
    48,
    <>
      <path d="M24 3 L43 17 L24 45 L5 17 Z" fill="#519847" />
      <path d="M24 3 L32 17 L24 45 L16 17 Z" fill="#E5EBEF" fillOpacity="0.35" />
      <path d="M36 4 h4 v4 h4 v4 h-4 v4 h-4 v-4 h-4 v-4 h4 Z" fill="#E5EBEF" />
    </>,
    "EmeraldPlusIcon",
  ),
  emerald: glyph(20, 20, gemEmblem("#149C3A"), "EmeraldIcon"),
  platinum: glyph(20, 20, gemEmblem("#25ACD6"), "PlatinumIcon"),
  gold: glyph(17, 13, crestEmblem(17, 13, "#CD8837"), "GoldIcon"),
  silver: glyph(18, 12, crestEmblem(18, 12, "#80989D"), "SilverIcon"),
  bronze: glyph(18, 12, crestEmblem(18, 12, "#8C513A"), "BronzeIcon"),
  iron: glyph(17, 12, crestEmblem(17, 12, "#51484A"), "IronIcon"),
  unranked: glyph(
    16,
    16,
    <>
      <circle cx="8" cy="8" r="6.5" fill="none" stroke="#63666B" strokeWidth="1.5" />
      <path d="M4 12 L12 4" stroke="#63666B" strokeWidth="1.5" strokeLinecap="round" />
    </>,
    "UnrankedIcon",
  ),
};

// --- region buckets ---------------------------------------------------------

export const GlobeIcon = glyph(
  24,
  24,
  <g fill="none" stroke="#fff" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round">
    <circle cx="12" cy="12" r="10" />
    <path d="M2 12 H22" />
    <path d="M12 2 a15.3 15.3 0 0 1 4 10 a15.3 15.3 0 0 1 -4 10 a15.3 15.3 0 0 1 -4 -10 a15.3 15.3 0 0 1 4 -10 Z" />
  </g>,
  "GlobeIcon",
);

/** A circular badge: the region's outline in white on a black disc. */
const mapBadge = (silhouette: string, name: string) =>
  glyph(
    24,
    24,
    <>
      <circle cx="12" cy="12" r="12" fill="#000" />
      <path d={silhouette} fill="#fff" />
    </>,
    name,
  );

/** A flag on a 24 x 24 grid, clipped to the badge's disc. */
function FlagDisc({ children }: { children: ReactNode }) {
  // One clip per drawing: a clip shared by id stops working where its first
  // drawing is hidden.
  const clip = `flag-${useId().replace(/[^A-Za-z0-9_-]/g, "")}`;
  return (
    <>
      <clipPath id={clip}>
        <circle cx="12" cy="12" r="12" />
      </clipPath>
      <g clipPath={`url(#${clip})`}>{children}</g>
    </>
  );
}

const flagBadge = (body: ReactNode, name: string) => glyph(24, 24, <FlagDisc>{body}</FlagDisc>, name);

const star = (cx: number, cy: number, r: number) => {
  const points: string[] = [];
  for (let i = 0; i < 10; i++) {
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    const d = i % 2 === 0 ? r : r * 0.42;
    points.push(`${(cx + d * Math.cos(a)).toFixed(2)},${(cy + d * Math.sin(a)).toFixed(2)}`);
  }
  return points.join(" ");
};

export const regionIcons = {
  global: GlobeIcon,
  na: mapBadge("M4 8 L9 5 L15 5 L19 8 L18 12 L14 13 L13 17 L10 19 L9 15 L5 13 Z", "NorthAmericaIcon"),
  euw: mapBadge("M8 5 L12 4 L14 7 L13 10 L16 12 L14 16 L10 18 L8 15 L6 12 L8 9 Z", "EuropeWestIcon"),
  eune: mapBadge("M10 4 L15 5 L18 8 L16 11 L17 15 L13 18 L10 15 L8 11 L7 7 Z", "EuropeNordicEastIcon"),
  kr: flagBadge(
    <>
      <rect width="24" height="24" fill="#fff" />
      <path d="M7 12 a5 5 0 0 1 10 0 Z" fill="#CD2E3A" />
      <path d="M7 12 a5 5 0 0 0 10 0 Z" fill="#0047A0" />
      <g stroke="#000" strokeWidth="1.2">
        <path d="M3 5 L6 8 M4.5 3.5 L7.5 6.5 M17 16 L20 19 M18.5 14.5 L21.5 17.5" />
        <path d="M17 8 L20 5 M18.5 9.5 L21.5 6.5 M3 19 L6 16 M4.5 20.5 L7.5 17.5" />
      </g>
    </>,
    "KoreaIcon",
  ),
  jp: flagBadge(
    <>
      <rect width="24" height="24" fill="#fff" />
      <circle cx="12" cy="12" r="5.5" fill="#BC002D" />
    </>,
    "JapanIcon",
  ),
  br: flagBadge(
    <>
      <rect width="24" height="24" fill="#009C3B" />
      <path d="M12 4 L22 12 L12 20 L2 12 Z" fill="#FFDF00" />
      <circle cx="12" cy="12" r="4.5" fill="#002776" />
    </>,
    "BrazilIcon",
  ),
  lan: mapBadge("M5 6 L11 5 L14 8 L13 11 L16 13 L19 16 L17 19 L13 17 L10 14 L7 11 Z", "LatinAmericaNorthIcon"),
  las: mapBadge("M9 3 L15 5 L17 9 L15 14 L13 18 L11 21 L10 16 L8 11 L7 7 Z", "LatinAmericaSouthIcon"),
  oce: mapBadge("M4 9 L9 6 L12 8 L15 6 L19 9 L20 14 L16 17 L11 16 L7 17 L4 14 Z", "OceaniaIcon"),
  sg: flagBadge(
    <>
      <rect width="24" height="12" fill="#EF3340" />
      <rect y="12" width="24" height="12" fill="#fff" />
      <circle cx="8" cy="7" r="3.5" fill="#fff" />
      <circle cx="9.4" cy="7" r="3.2" fill="#EF3340" />
    </>,
    "SingaporeIcon",
  ),
  tr: flagBadge(
    <>
      <rect width="24" height="24" fill="#E30A17" />
      <circle cx="10" cy="12" r="5.5" fill="#fff" />
      <circle cx="11.4" cy="12" r="4.4" fill="#E30A17" />
      <polygon points={star(16.2, 12, 2.4)} fill="#fff" />
    </>,
    "TurkeyIcon",
  ),
  tw: flagBadge(
    <>
      <rect width="24" height="24" fill="#FE0000" />
      <rect width="13" height="12" fill="#000095" />
      <circle cx="6.5" cy="6" r="3" fill="#fff" />
    </>,
    "TaiwanIcon",
  ),
  ru: flagBadge(
    <>
      <rect width="24" height="8" fill="#fff" />
      <rect y="8" width="24" height="8" fill="#0039A6" />
      <rect y="16" width="24" height="8" fill="#D52B1E" />
    </>,
    "RussiaIcon",
  ),
  vn: flagBadge(
    <>
      <rect width="24" height="24" fill="#DA251D" />
      <polygon points={star(12, 12.4, 6)} fill="#FFFF00" />
    </>,
    "VietnamIcon",
  ),
};

// --- lanes ------------------------------------------------------------------

const BRIGHT = "#c8aa6e";
const DIM = "#785a28";

/** The map outline in the dim gold, with the lane's own segment bright. */
const positionGlyph = (lane: ReactNode, name: string) =>
  glyph(
    34,
    34,
    <>
      <path d="M4 4 H30 V30 H4 Z M9 9 V25 H25 V9 Z" fill={DIM} opacity="0.5" fillRule="evenodd" />
      {lane}
    </>,
    name,
  );

export const laneGlyphs = {
  all: glyph(
    34,
    34,
    // The 24 x 26 picture, framed in the lanes' 34 x 34 box.
    <g transform="translate(5 4)">
      <path d="M0 0 H16 L11 5 H5 V11 L0 16 Z" fill={BRIGHT} />
      <path d="M24 26 H8 L13 21 H19 V15 L24 10 Z" fill={BRIGHT} />
      <path d="M19 3 L21 5 L5 21 L3 19 Z" fill={DIM} />
    </g>,
    "AllPositionsIcon",
  ),
  top: positionGlyph(<path d="M4 4 H24 L19 9 H9 V19 L4 24 Z" fill={BRIGHT} />, "TopIcon"),
  jungle: glyph(
    34,
    34,
    <path
      d="M11 4 C14 10 15 14 14.5 19 C16 15 18.5 12 23 10 C19.5 14 18 18 18.5 24 L17 30 C14 25 10.5 20 11 13 C10 9.5 10 7 11 4 Z"
      fill={BRIGHT}
    />,
    "JungleIcon",
  ),
  middle: positionGlyph(<path d="M24 6 L28 10 L10 28 L6 24 Z" fill={BRIGHT} />, "MiddleIcon"),
  bottom: positionGlyph(<path d="M30 10 V30 H10 L15 25 H25 V15 Z" fill={BRIGHT} />, "BottomIcon"),
  utility: glyph(
    34,
    34,
    <path
      d="M13 6 H21 L19.5 10 L17 12 L14.5 10 Z M4 11 H13 L15 14 L13 17 L9 16 Z M30 11 H21 L19 14 L21 17 L25 16 Z M15 15 H19 L20 29 L17 31 L14 29 Z"
      fill={BRIGHT}
    />,
    "SupportIcon",
  ),
};

/** A filter option with its picture, always shown at 16 x 16 whatever its own view box. */
export interface PicturedOption<Id extends string = string> extends FilterOption<Id> {
  readonly icon?: FilterIcon;
}

const pictured = <Id extends string>(options: readonly FilterOption<Id>[], icons: Partial<Record<Id, FilterIcon>>): readonly PicturedOption<Id>[] =>
  options.map((o) => ({ ...o, icon: icons[o.id] }));

export const rankChoices = pictured<RankId>(rankOptions, {
  "1trick": rankIcons.oneTrick,
  challenger: rankIcons.challenger,
  grandmaster: rankIcons.grandmaster,
  master: rankIcons.master,
  diamond: rankIcons.diamond,
  emerald_plus: rankIcons.emeraldPlus,
  emerald: rankIcons.emerald,
  platinum: rankIcons.platinum,
  gold: rankIcons.gold,
  silver: rankIcons.silver,
  bronze: rankIcons.bronze,
  iron: rankIcons.iron,
  unranked: rankIcons.unranked,
});
export const regionChoices = pictured<RegionId>(regionOptions, regionIcons);
export const laneChoices = laneOptions.map((o) => ({ ...o, icon: laneGlyphs[o.id] as FilterIcon }));
export const buildModeChoices = pictured(buildModeOptions, {});

/**
 * The position glyph of a statistics lane name; any other name has none. The
 * table has no prototype, so the names every object answers ("constructor",
 * "toString") are not lanes either.
 */
export const laneIcons: { readonly [lane: string]: FilterIcon | undefined } = Object.freeze(
  Object.assign(Object.create(null) as Record<string, FilterIcon>, {
    top: laneGlyphs.top,
    jungle: laneGlyphs.jungle,
    middle: laneGlyphs.middle,
    bottom: laneGlyphs.bottom,
    support: laneGlyphs.utility,
  } satisfies Record<StatsLane, FilterIcon>),
);

export const opponentRoleChoices = pictured<OpponentRole>(opponentRoleOptions, { all: laneGlyphs.all, ...laneIcons });
