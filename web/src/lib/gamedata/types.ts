// The catalogue records as the back end answers them.

export interface SummonerSpellInfo {
  /** The spell's numeric id, as text. */
  key: string;
  /** The spell's text id, such as SummonerFlash. */
  id: string;
  name: string;
  description: string;
  modes: string[];
}

export interface ItemInfo {
  id: number;
  name: string;
  description: string;
  plaintext: string;
  gold_total: number;
  gold_base: number;
  gold_sell: number;
  purchasable: boolean;
}

export interface RuneInfo {
  id: number;
  /** A path beginning "perk-images/Styles/". */
  icon: string;
  name: string;
  shortDesc: string | null;
  longDesc: string | null;
}

/** The page's item record. */
export interface ItemDetails {
  id: number;
  name: string;
  description: string;
  plaintext: string;
  goldTotal: number;
  goldBase: number;
  goldSell: number;
  purchasable: boolean;
}
