// The image resolver at the page root, and the hooks through which every
// view gets its pictures. No view calls `dd_get_asset` itself.
import { createContext, useCallback, useContext, useEffect, useState, useSyncExternalStore, type ReactNode } from "react";
import { assetKey, type AssetRequest } from "./assetKey";
import { AssetResolver } from "./resolver";

const ResolverContext = createContext<AssetResolver | null>(null);

/** Holds one resolver for as long as it is mounted (the page root: the page's life). */
export function AssetProvider({ children, resolver }: { children: ReactNode; resolver?: AssetResolver }) {
  const [value] = useState(() => resolver ?? new AssetResolver());
  return <ResolverContext.Provider value={value}>{children}</ResolverContext.Provider>;
}

export function useAssetResolver(): AssetResolver {
  const resolver = useContext(ResolverContext);
  if (!resolver) throw new Error("useAsset must be used within <AssetProvider>");
  return resolver;
}

const noSubscription = () => () => {};

/**
 * The displayable address of the request's image, or undefined while it is
 * not known (no request, pending, failed). Requests are compared by their
 * asset key, so a fresh request object on every drawing changes nothing. The
 * answer is always the address held for the view's current key: a call that
 * ends after the view has moved on to another image never paints here.
 */
export function useAsset(request: AssetRequest | null | undefined): string | undefined {
  const resolver = useAssetResolver();
  const key = request ? assetKey(request) : null;
  const subscribe = useCallback(
    (onChange: () => void) => (key === null ? noSubscription() : resolver.subscribe(key, onChange)),
    [resolver, key],
  );
  const url = useSyncExternalStore(subscribe, () => (key === null ? undefined : resolver.peek(key)));
  useEffect(() => {
    if (key === null || !request || resolver.peek(key) !== undefined) return;
    // A failure leaves the answer empty; the back end reports its own.
    resolver.resolve(request).catch(() => {});
    // Only a new key asks again; the request of the drawing that brought the
    // key is that key's request.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a request object is new in every drawing; its key says when it changed
  }, [resolver, key]);
  return url;
}

/**
 * The address to put into an image element, with the element's load and
 * error handlers: an image that fails to load is resolved again once (its
 * cached file may have been removed with an old game version) and, until a
 * new address arrives, `url` is undefined so the view shows its placeholder.
 */
export function useAssetImage(request: AssetRequest | null | undefined) {
  const resolver = useAssetResolver();
  const url = useAsset(request);
  const [failed, setFailed] = useState<string | null>(null);
  const shown = url !== undefined && url !== failed ? url : undefined;
  const onError = () => {
    if (!request || shown === undefined) return;
    setFailed(shown);
    resolver.imageFailed(request, shown);
  };
  const onLoad = () => {
    if (request && shown !== undefined) resolver.imageLoaded(assetKey(request), shown);
  };
  return { url: shown, onError, onLoad };
}
