// League platform ids to the short region labels the page shows.

export const platformLabels: Readonly<Record<string, string>> = {
  NA1: "NA",
  EUW1: "EUW",
  EUN1: "EUNE",
  KR: "KR",
  BR1: "BR",
  JP1: "JP",
  LA1: "LAN",
  LA2: "LAS",
  OC1: "OCE",
  TR1: "TR",
  RU: "RU",
  PH2: "PH",
  SG2: "SG",
  TH2: "TH",
  TW2: "TW",
  VN2: "VN",
};

/** The label of a platform id in any letter case; an id not in the table is shown as it is. */
export function platformLabel(id: string): string {
  const key = id.toUpperCase();
  return Object.hasOwn(platformLabels, key) ? platformLabels[key] : id;
}
