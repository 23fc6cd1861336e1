import type { ComponentType, ReactNode } from "react";

export interface EmptyStateProps {
  icon: ComponentType<{ size?: number; className?: string; "aria-hidden"?: boolean }>;
  title: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  tone?: "muted" | "destructive";
  /** In a glass card (the default), or bare for the caller to frame. */
  card?: boolean;
  className?: string;
}

/** What a screen shows in place of content it could not show: a centred icon, title, text and action. */
export function EmptyState({ icon: Icon, title, description, action, tone = "muted", card = true, className = "" }: EmptyStateProps) {
  const body = (
    <div className="mx-auto flex max-w-sm flex-col items-center gap-2 text-center" data-empty-state={tone}>
      <Icon
        size={40}
        aria-hidden
        className={tone === "destructive" ? "text-[var(--destructive)]" : "text-[var(--muted-foreground)]"}
      />
      <p className="font-medium">{title}</p>
      {description !== undefined && (
        <p className="text-sm break-words text-[var(--muted-foreground)] [overflow-wrap:anywhere]">{description}</p>
      )}
      {action}
    </div>
  );
  if (!card) return <div className={className}>{body}</div>;
  return <div className={`glass-card py-16 ${className}`}>{body}</div>;
}
