#pragma once

// Relabels the four windows with the active language: every caption, hint,
// column title and tab title that a language may change. The windows and
// their controls are found by their object names ("Form1", "btnAddFiles", ...),
// which are also the keys of the language files.
void SetLanguage();
