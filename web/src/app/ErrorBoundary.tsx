// A screen that fails while drawing shows its error in place of the route
// area; the frame around it stays usable. A new route or a refresh gives the
// screen a fresh start.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { useLocation } from "react-router";
import { reportException } from "../analytics/analytics";
import { useRefreshCounter } from "../state/refreshCounter";
import { routePattern } from "./routes";

export const ERROR_BOUNDARY_HANDLER = "react.error_boundary";

interface Props {
  children: ReactNode;
  /** The route pattern, for the report. */
  route: string;
  /** A change of this clears a caught error. */
  resetKey: string;
}

interface State {
  error: unknown;
  caught: boolean;
  /** The reset key the caught error belongs to. */
  resetKey: string;
}

export class ErrorBoundaryView extends Component<Props, State> {
  state: State = { error: null, caught: false, resetKey: this.props.resetKey };

  // The reset happens before the new route is drawn, not after: a screen
  // that fails on its first drawing is then caught once, in that drawing,
  // and reported once.
  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.resetKey === state.resetKey ? null : { error: null, caught: false, resetKey: props.resetKey };
  }

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error, caught: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    reportException(error, {
      source_handler: ERROR_BOUNDARY_HANDLER,
      component_stack: info.componentStack ?? "",
      route: this.props.route,
    });
  }

  render(): ReactNode {
    if (!this.state.caught) return this.props.children;
    const e = this.state.error;
    const message = e instanceof Error ? e.message : String(e);
    return (
      <div role="alert" className="py-6 text-sm text-red-300">
        <p className="font-bold">Something broke.</p>
        <p className="mt-1 opacity-80">{message}</p>
      </div>
    );
  }
}

export function ErrorBoundary({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  const counter = useRefreshCounter();
  return (
    <ErrorBoundaryView route={routePattern(pathname)} resetKey={`${counter} ${pathname}`}>
      {children}
    </ErrorBoundaryView>
  );
}
