// The module's dialog in a real window inside GIMP: the stand-in dialog's
// picture is shown in a GTK window, and the user's mouse clicks and key
// presses there are passed on to the stand-in as input.
#pragma once

// Makes the GTK window the user of the dialogs and message boxes the
// module shows while the object lives.
class GimpDialogWindow {
 public:
  GimpDialogWindow();
  ~GimpDialogWindow();
  GimpDialogWindow(const GimpDialogWindow&) = delete;
  GimpDialogWindow& operator=(const GimpDialogWindow&) = delete;
};
