#pragma once
// The status bar the three windows share, panel by panel: what is happening,
// "Режим работы:" with the mode, "Связь с прибором:" with the indicator and its text.

namespace vq::gui {

// The status bar's panels, left to right.
enum class StatusPanel { activity, mode_caption, mode, link_caption, indicator, link_state };

inline constexpr int kStatusPanels = 6;

}  // namespace vq::gui
