#pragma once
// The stored keys of the preferences store, their defaults, and the rules built on them.
// No other file spells a key.

#include <string>
#include <string_view>

namespace gallop {
class Prefs;
}

namespace gallop::game::keys {

inline constexpr std::string_view Sound = "sound";     // int: 1 sound effects on; default 0
inline constexpr std::string_view Music = "music";     // int: 1 music on; default 0
inline constexpr std::string_view SoundOn = "SoundOn"; // string "True"/"False"; default ""
inline constexpr std::string_view MusicOn = "MusicOn"; // string "True"/"False"; default ""
inline constexpr std::string_view Sand = "sand"; // int: best place on the desert track; 0 never
inline constexpr std::string_view Mountain = "mountain"; // int: best place on the mountain track
inline constexpr std::string_view Snow = "snow";         // int: best place on the snow track
inline constexpr std::string_view IsToggle =
    "IsToggle"; // int: next advert, 0 interstitial, 1 rewarded
inline constexpr std::string_view MainMenu = "mainmenu"; // int: 1 once a race was left for the menu
inline constexpr std::string_view Countdown =
    "countdown"; // int: 1 a countdown opens each race and each resume; default 1

inline constexpr int BestMin = 0;       // "no best yet"
inline constexpr int BestMax = 6;       // last of six places
inline constexpr int NameMaxChars = 16; // the name fields' limit, in characters

inline constexpr int SoundDefault = 0;
inline constexpr int MusicDefault = 0;
inline constexpr int BestDefault = 0;
inline constexpr int IsToggleDefault = 0;
inline constexpr int CountdownDefault = 1;

// "player" + slot + "name": the name key of horse slot 0 (the player) to 5.
std::string playerName(int slot);
// The same key built from a tracker or label name: "player" + name + "name".
std::string playerName(std::string_view name);
// "player " + slot: the default name of horse slot 0 to 5.
std::string playerNameDefault(int slot);
std::string playerNameDefault(std::string_view name);

// Tells the store the ranges its values must keep on load: best positions 0 to 6 (others
// read as 0), names of at most NameMaxChars characters (longer ones are cut).
void limitStoredValues(Prefs& prefs);

// The best-position key of a track by build index (2 "sand", 3 "mountain", 4 "snow"),
// or an empty view for any other index.
std::string_view bestPositionKey(int buildIndex);

// The mountain track opens with "sand" between 1 and 3.
bool mountainOpen(int sandBest);
// The snow track opens with "mountain" between 1 and 2.
bool snowOpen(int mountainBest);
// The best-position rule: the value to store after finishing in `place` (1..6) when
// `stored` is held (0 = never finished). Only improves; a place outside 1..6 keeps `stored`.
int improvedBest(int stored, int place);

} // namespace gallop::game::keys
