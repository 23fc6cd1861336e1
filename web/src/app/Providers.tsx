// The providers around the application root, outermost first.
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { Tooltip } from "radix-ui";
import type { ReactNode } from "react";
import { MemoryRouter } from "react-router";

export function Providers({ client, children }: { client: QueryClient; children: ReactNode }) {
  return (
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={["/"]} initialIndex={0}>
        {/* The image resolver joins here, between the router and the tooltips. */}
        <Tooltip.Provider delayDuration={500}>{children}</Tooltip.Provider>
      </MemoryRouter>
    </QueryClientProvider>
  );
}
