// The product crest and wordmark: the title bar, the splash, the home and
// settings pages show them.
import { useId } from "react";

export function BrandCrest({ size = 64, segmented = false }: { size?: number; segmented?: boolean }) {
  const id = useId().replace(/:/g, "");
  const part = (name: string) => (segmented ? { "data-part": name } : {});
  return (
    <svg width={size} height={size} viewBox="0 0 256 256" role="img" aria-label="Quillmere">
      <defs>
        <linearGradient id={`${id}-ground`} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#2b1d63" />
          <stop offset="1" stopColor="#07060d" />
        </linearGradient>
        <linearGradient id={`${id}-peak`} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#bfdbfe" />
          <stop offset="1" stopColor="#3b82f6" />
        </linearGradient>
      </defs>
      <rect x="0" y="0" width="256" height="256" rx="58" fill={`url(#${id}-ground)`} />
      <rect x="1.5" y="1.5" width="253" height="253" rx="56.5" fill="none" stroke="#fff" strokeOpacity="0.12" strokeWidth="3" />
      <path {...part("chevron")} d="M128 46 L214 178 L182 178 L128 96 L74 178 L42 178 Z" fill="#fff" />
      <path {...part("peak")} d="M128 122 L160 172 L96 172 Z" fill={`url(#${id}-peak)`} />
      <rect {...part("bar")} x="84" y="196" width="88" height="12" rx="6" fill="#93c5fd" />
    </svg>
  );
}

const wordmarkSizes = { sm: "14px", md: "20px", lg: "36px", xl: "56px" } as const;

export function BrandWordmark({ size = "md" }: { size?: keyof typeof wordmarkSizes }) {
  return (
    <span
      role="img"
      aria-label="Quillmere"
      className="font-brand leading-none whitespace-nowrap uppercase select-none"
      style={{ fontSize: wordmarkSizes[size], letterSpacing: "0.04em" }}
    >
      <span aria-hidden>QUILL</span>
      <span aria-hidden style={{ color: "var(--primary)" }}>
        MERE
      </span>
    </span>
  );
}

const lockupSizes = {
  sm: { crest: 28, gap: 10 },
  md: { crest: 44, gap: 14 },
  lg: { crest: 64, gap: 20 },
  xl: { crest: 96, gap: 28 },
} as const;

export function BrandLockup({ size = "md" }: { size?: keyof typeof lockupSizes }) {
  const { crest, gap } = lockupSizes[size];
  return (
    <span className="inline-flex items-center" style={{ gap }}>
      <BrandCrest size={crest} />
      <BrandWordmark size={size} />
    </span>
  );
}
