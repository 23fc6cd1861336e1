#pragma once
// Static game data: catalogue records, upstream records, their conversions
// and the typed image requests.
#include "commands/dragon/asset_request.hpp"
#include "commands/dragon/conversions.hpp"
#include "commands/dragon/records.hpp"
#include "commands/dragon/upstream.hpp"
