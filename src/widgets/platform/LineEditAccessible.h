#pragma once
// What screen readers are told of a line edit: Qt's own account of it, with two faults of this
// Qt mended. Asked for the word or sentence at the end of a field's text (a screen reader does
// so on Ctrl+Left), Qt's account never returned and the kiosk hung; and it reported the text's
// attributes as empty runs, so screen readers dropped the last character of short fields.

// Has every line edit made after this call described by the mended account.
void InstallLineEditAccessibility();
