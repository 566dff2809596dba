#pragma once

class frmMain;
class Window;

// The one main window; set by Main before the window loads, never cleared.
extern frmMain* MainForm;

// The program's start: the splash window, then the main window.
void Main();

// Replaces the numbered texts of a window's design by the string table's entries.
void ApplyResourceTexts(Window& form);
