#pragma once

// The miner maker's web addresses: the home page (opened from the navigation rail and fetched once at start-up
// as a connectivity probe) and the support page.
inline constexpr char orvane_home_url[] = "https://www.orvane.example/";
inline constexpr char orvane_after_url[] = "https://www.orvane.example/support";
