// A player's profile icon in a circle: a plain grey disc until the picture
// is known (and after it failed to load).
import type { CSSProperties } from "react";
import { useAssetImage } from "../../gamedata/assets/AssetProvider";

export function ProfileIconView({
  iconId,
  size = 24,
  className = "",
  style,
}: {
  iconId?: number | null;
  size?: number;
  className?: string;
  style?: CSSProperties;
}) {
  const valid = typeof iconId === "number" && Number.isInteger(iconId) && iconId >= 0;
  const { url, onError, onLoad } = useAssetImage(valid ? { type: "ProfileIcon", icon_id: iconId } : null);
  return (
    <span
      data-profile-icon={valid ? iconId : ""}
      className={`relative inline-block shrink-0 overflow-hidden rounded-full bg-muted ${className}`}
      style={{ width: size, height: size, ...style }}
    >
      {url !== undefined ? (
        <img src={url} alt="" draggable={false} onError={onError} onLoad={onLoad} className="absolute inset-0 h-full w-full object-cover" />
      ) : null}
    </span>
  );
}
