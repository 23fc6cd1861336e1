// The providers around the application root, outermost first.
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { Tooltip } from "radix-ui";
import type { ReactNode } from "react";
import { MemoryRouter } from "react-router";
import { AssetProvider } from "../gamedata/assets/AssetProvider";

export function Providers({ client, children }: { client: QueryClient; children: ReactNode }) {
  return (
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={["/"]} initialIndex={0}>
        {/* Above the route area: the refresh button, which clears the query
            cache, leaves the page's images alone. */}
        <AssetProvider>
          <Tooltip.Provider delayDuration={500}>{children}</Tooltip.Provider>
        </AssetProvider>
      </MemoryRouter>
    </QueryClientProvider>
  );
}
