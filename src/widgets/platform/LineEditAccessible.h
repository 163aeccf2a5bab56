#pragma once
// What screen readers are told of a line edit: Qt's own account of it, with three faults of this
// Qt mended.
// - Asked for the word or sentence at the end of a field's text (a screen reader does so on
//   Ctrl+Left), Qt's account never returned and the kiosk hung.
// - It reported the text's attributes as empty runs, so screen readers dropped the last
//   character of short fields.
// - It handed the characters typed into a field that shows stars to the accessibility bridge
//   as they are, and a screen reader spoke them aloud: they now go as stars.

// Has every line edit described by the mended account from now on. Call at start; calling it
// again keeps what it installed.
void InstallLineEditAccessibility();
