import { LoaderCircle, RefreshCw } from "lucide-react";

export function RetryButton({ pending, onRetry, label }: { pending: boolean; onRetry: () => void; label: string }) {
  return (
    <button
      type="button"
      aria-label={label}
      aria-busy={pending || undefined}
      disabled={pending}
      onClick={onRetry}
      className="glass-control inline-flex h-7 items-center gap-1.5 rounded-md px-2.5 text-xs font-medium disabled:opacity-60"
    >
      {pending ? <LoaderCircle size={14} aria-hidden className="motion-safe:animate-spin" /> : <RefreshCw size={14} aria-hidden />}
      Retry
    </button>
  );
}
