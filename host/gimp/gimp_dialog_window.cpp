#include "host/gimp/gimp_dialog_window.h"

#include <unistd.h>

#include <deque>
#include <string>

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include "platform/standin.h"

namespace {

// One input event taken from the window, waiting to be passed on.
struct Input {
  // Decides which fields count: x and y for Click, key for Key, character for Character, none for
  // Close.
  enum class Kind { Click, Key, Character, Close } kind;
  int x = 0, y = 0;
  UINT key = 0;
  char character = 0;
};

struct WindowState {
  GtkWidget* window = nullptr;
  GtkWidget* image = nullptr;
  std::deque<Input> inputs;
  std::string picturePath;
};

WindowState& State() {
  static WindowState state;
  return state;
}

gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer) {
  // GTK reports a double click as an extra event besides its two presses; the type test drops the
  // extra one, leaving two clicks.
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS)
    State().inputs.push_back({Input::Kind::Click, int(event->x), int(event->y)});
  return TRUE;
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer) {
  Input input{Input::Kind::Key};
  switch (event->keyval) {
    case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: input.key = VK_TAB; break;
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: input.key = VK_RETURN; break;
    case GDK_KEY_Escape: input.key = VK_ESCAPE; break;
    case GDK_KEY_BackSpace: input.key = VK_BACK; break;
    case GDK_KEY_Delete: input.key = VK_DELETE; break;
    default: {
      const guint32 code = gdk_keyval_to_unicode(event->keyval);
      // Only printable ASCII is passed on. A lone Shift maps to 0 and é to 233, so both are left
      // to GTK.
      if (code < 32 || code > 126) return FALSE;
      input.kind = Input::Kind::Character;
      input.character = char(code);
    }
  }
  State().inputs.push_back(input);
  return TRUE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) {
  State().inputs.push_back({Input::Kind::Close});
  return TRUE;  // the dialog is cancelled; the window goes when it ends
}

// Shows the dialog as the stand-in draws it.
void ShowDialog(HWND dialog) {
  WindowState& state = State();
  // On a failure here or in loading the file, the previous picture stays up.
  if (!StandinSaveDialogPicture(dialog, state.picturePath.c_str(), nullptr, 0)) return;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(state.picturePath.c_str(), nullptr);
  if (!pixbuf) return;
  gtk_image_set_from_pixbuf(GTK_IMAGE(state.image), pixbuf);
  // The image widget holds its own reference, so this one is given up.
  g_object_unref(pixbuf);
}

void Opening(void*, HWND dialog) {
  WindowState& state = State();
  // A writable array, since mkdtemp replaces the X's in place. If it fails, the path stays empty
  // and Closing has nothing to delete.
  char folder[] = "/tmp/orbisfold-dialog-XXXXXX";
  if (mkdtemp(folder)) state.picturePath = std::string(folder) + "/dialog.png";
  state.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(state.window), "Orbisfold");
  gtk_window_set_resizable(GTK_WINDOW(state.window), FALSE);
  gtk_window_set_position(GTK_WINDOW(state.window), GTK_WIN_POS_CENTER);
  // A GtkImage has no input window of its own, so the event box around it receives the clicks.
  GtkWidget* box = gtk_event_box_new();
  state.image = gtk_image_new();
  gtk_container_add(GTK_CONTAINER(box), state.image);
  gtk_container_add(GTK_CONTAINER(state.window), box);
  // The window takes the dialog's size, so that it can be centred before
  // the dialog's first picture is drawn.
  RECT frame = {};
  if (GetWindowRect(dialog, &frame))
    gtk_widget_set_size_request(state.image, frame.right - frame.left, frame.bottom - frame.top);
  gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(box, "button-press-event", G_CALLBACK(OnButton), nullptr);
  g_signal_connect(state.window, "key-press-event", G_CALLBACK(OnKey), nullptr);
  g_signal_connect(state.window, "delete-event", G_CALLBACK(OnDelete), nullptr);
  gtk_widget_show_all(state.window);
}

// The modal loop waits for input: show what changed, then wait for the
// user and pass one event on.
int Step(void*, HWND dialog) {
  WindowState& state = State();
  ShowDialog(dialog);
  while (state.inputs.empty()) gtk_main_iteration();
  const Input input = state.inputs.front();
  // One input per step, so the dialog is drawn again between two queued inputs.
  state.inputs.pop_front();
  switch (input.kind) {
    case Input::Kind::Click:
      // Item 0 means that no item lies at the point; the click is then dropped.
      if (const int item = StandinItemAtPicturePoint(dialog, input.x, input.y)) StandinClickItem(dialog, item);
      break;
    case Input::Kind::Key: StandinPressKey(dialog, input.key); break;
    case Input::Kind::Character: StandinTypeChar(dialog, input.character); break;
    case Input::Kind::Close: StandinPressKey(dialog, VK_ESCAPE); break;
  }
  // Returned for a closed window too: closing works through the Escape sent to the dialog, not
  // through this value.
  return 1;
}

void Closing(void*, HWND, INT_PTR) {
  WindowState& state = State();
  if (state.window) gtk_widget_destroy(state.window);
  state.window = nullptr;
  state.image = nullptr;
  // Leftover input must not reach the next dialog.
  state.inputs.clear();
  if (!state.picturePath.empty()) {
    // The file goes first, because rmdir removes only an empty folder; the folder's name is the
    // path up to its last slash.
    unlink(state.picturePath.c_str());
    rmdir(state.picturePath.substr(0, state.picturePath.find_last_of('/')).c_str());
    state.picturePath.clear();
  }
  while (gtk_events_pending()) gtk_main_iteration();
}

int Alert(void*, HWND, LPCSTR text, LPCSTR caption, UINT) {
  // The text goes through "%s" so that a percent sign in it is not read as a format. The parent is
  // null when no dialog is open.
  GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(State().window), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                          GTK_BUTTONS_OK, "%s", text ? text : "");
  gtk_window_set_title(GTK_WINDOW(box), caption && *caption ? caption : "Orbisfold");
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  return IDOK;
}

}  // namespace

GimpDialogWindow::GimpDialogWindow() {
  // No context is needed, as the callbacks find everything through State().
  const StandinDialogDriver driver{Opening, Step, Closing, nullptr};
  StandinSetDialogDriver(&driver);
  StandinSetMessageBoxDriver(Alert, nullptr);
}

GimpDialogWindow::~GimpDialogWindow() {
  StandinSetDialogDriver(nullptr);
  StandinSetMessageBoxDriver(nullptr, nullptr);
}
