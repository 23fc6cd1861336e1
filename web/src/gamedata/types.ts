// The catalogue records as the back end answers them are the bridge's; the
// page's own item record is made from them here.
export type { ItemInfo, RuneInfo, SummonerSpellInfo } from "../bridge/types";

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
