// The window runtime on Linux: GTK 3 windows holding WebKitGTK web views.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/application.h"
#include "platform/gtk/first_paint.h"
#include "platform/gtk/glib_support.h"
#include "platform/gtk/printing.h"
#include "platform/gtk/rendering.h"
#include "platform/gtk/schemes.h"

namespace pelmora::platform::gtk {
namespace {

// Delivers channel messages by evaluating the page's channel hook, in the order they were sent.
class ScriptChannels final : public bridge::ChannelSink {
 public:
  // Null detaches: open_window sets the view of the window labelled "main", and window_closed
  // clears it again.
  void attach(WebKitWebView* view) { view_ = view; }
  void send(std::uint32_t channel_id, const bridge::Json& message) override {
    // The text is built on the sender's thread, so the queued task owns a finished string and
    // keeps no reference to `message`. Channel 7 with the number 5 becomes
    // `window.__pelmoraChannel(7, 5)`.
    const std::string script =
        "window.__pelmoraChannel(" + std::to_string(channel_id) + ", " + message.dump(-1, ' ', true) + ")";
    post_to_main([this, script] {
      // Looked at when the task runs, not when the message was sent: a message still queued when
      // the main window closes is dropped, and one sent before the view was attached still arrives
      // if its task runs afterwards.
      if (!view_) return;
      webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
  }

 private:
  WebKitWebView* view_ = nullptr;  // main thread only
};

// Returns a reference the caller must release, or null when the icon is missing or cannot be
// decoded; the window is then opened without one.
GdkPixbuf* window_icon(const manifest::AssetTable& assets) {
  auto icon = assets.serve("/favicon.png");
  // The key is compared as well, so an answer that is really another asset is not decoded as the
  // icon.
  if (!icon || icon->key != "/favicon.png") return nullptr;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  if (!gdk_pixbuf_loader_write(loader.get(), icon->bytes.data(), icon->bytes.size(), nullptr) ||
      !gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    return nullptr;
  }
  // The pixbuf belongs to the loader, which is released on return; the extra reference keeps the
  // picture alive for the caller.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  return pixbuf ? static_cast<GdkPixbuf*>(g_object_ref(pixbuf)) : nullptr;
}

// Keeps each window, its web view and its printer under the same label in three maps, which
// open_window fills and window_closed empties. All windows share one web context and one content
// manager, so page scripts, schemes and stored data are common to them.
class GtkApplication final : public Application {
 public:
  explicit GtkApplication(ApplicationOptions options) : options_(std::move(options)) {
    // Comes before every other GTK or WebKit call here, since those need an initialised toolkit
    // and a display.
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display (is DISPLAY set?)");
    // The page's script engine sizes its collections by the machine's memory: on a large one a long piece
    // of work (a restore, every screen opened once) leaves up to a gigabyte of garbage, kept long after.
    // Sized for 768 MB it collects as it goes, and the program comes back near where it was. The web
    // process reads it from the environment it inherits; a value set by hand is kept.
    g_setenv("JSC_forceRAMSize", "805306368", FALSE);
    const std::string data = options_.web_view_data.string();
    const std::string cache = (options_.web_view_data / "cache").string();
    GObjectPtr<WebKitWebsiteDataManager> data_manager(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
        WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(), "base-cache-directory",
        cache.c_str(), nullptr)));
    // The context takes its own reference to the data manager, so the local pointer may let go at
    // the end of the constructor. Storage and cache both lie under the one data folder.
    context_.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    content_.reset(webkit_user_content_manager_new());
    if (options_.report_first_paint) report_first_paint(content_.get());
    // Registered before open_window can load a page, as the pages themselves are served through
    // these schemes. The callback holds `this` and looks the label up at the time of the call, so
    // it also finds windows opened later.
    register_schemes(context_.get(), *options_.assets, options_.content_security_policy,
                     {options_.dispatch, [this](WebKitWebView* view) { return label_of(view); }});
    if (options_.automation) enable_automation();
  }

  ~GtkApplication() override {
    for (auto& [label, window] : std::exchange(windows_, {})) {
      // Without this, destroying the window would call window_closed on an object being torn down,
      // which would change the maps and might quit a loop.
      g_signal_handlers_disconnect_by_data(window, this);
      gtk_widget_destroy(window);
    }
  }

  void open_window(const manifest::WindowConfig& config) override {
    // These three properties can be given only while the view is constructed, hence g_object_new
    // with all of them rather than setters afterwards.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                              "user-content-manager", content_.get(), "is-controlled-by-automation",
                                              options_.automation, nullptr));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!view || !window) throw std::runtime_error("the window or its web view could not be created");
    // Without a graphics device every frame would be composited by a software GL rasteriser (for seconds
    // after a screen change, and for each keystroke's cards): the page is then drawn directly.
    if (!has_render_node()) {
      webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
    gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), config.decorations);
    gtk_window_set_deletable(GTK_WINDOW(window), config.closable);
    if (config.center) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    if (GdkPixbuf* icon = window_icon(*options_.assets)) {
      gtk_window_set_icon(GTK_WINDOW(window), icon);
      g_object_unref(icon);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    // Runs however the window goes, by its close button, the page or the automation session, so
    // the maps do not keep a pointer to a destroyed widget.
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget* closed, gpointer self) {
                       static_cast<GtkApplication*>(self)->window_closed(closed);
                     }),
                     this);
    // A crashed page is shown again rather than left blank (a few times, not for ever).
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* crashed, WebKitWebProcessTerminationReason reason, gpointer) {
                       // The count lives on the view itself, and a view without one reads as 0.
                       // Crashes at counts 0, 1 and 2 reload the page; the fourth finds 3 and
                       // leaves it as it is. The count is not reset after a good load, and endings
                       // other than a crash are not reloaded.
                       auto reloads = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(crashed), "pelmora-reloads"));
                       if (reason != WEBKIT_WEB_PROCESS_CRASHED || reloads >= 3) return;
                       g_object_set_data(G_OBJECT(crashed), "pelmora-reloads", GINT_TO_POINTER(reloads + 1));
                       webkit_web_view_reload(crashed);
                     }),
                     nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                                            WebKitPolicyDecisionType type, gpointer self) {
                       return static_cast<GtkApplication*>(self)->decide_navigation(decision, type);
                     }),
                     this);
    // The page's window.close() and the end of an automation session close the window.
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
    // The printer, the map entries and the channel are in place before the load below, so whatever
    // the page does first already finds its window: label_of knows the view, and a print into PDF
    // files is caught by the printer's handler.
    printers_[config.label] = std::make_unique<Printer>(view, options_.print_to_pdf_folder);
    windows_[config.label] = window;
    views_[config.label] = view;
    if (config.label == "main") channels_.attach(view);
    webkit_web_view_load_uri(view, page_address(config.url).c_str());
    // Asked for before the window is shown, so it appears in that state at once instead of
    // changing size in front of the user.
    if (config.maximized) gtk_window_maximize(GTK_WINDOW(window));
    if (config.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window));
    // A window configured as invisible still loads its page and still counts as open, so it keeps
    // run() going.
    if (config.visible) gtk_widget_show_all(window);
    if (config.focus) gtk_widget_grab_focus(GTK_WIDGET(view));
  }

  int run() override {
    // With no window open the loop would have no last window to end it, so the exit code is
    // returned straight away.
    if (!windows_.empty()) gtk_main();
    return exit_code_;
  }

  void request_exit(int code) override {
    post_to_main([this, code] {
      // Stored on the main thread before the loop is told to quit, so run() returns this code. The
      // level check is there because gtk_main_quit may only be called while a loop is running.
      exit_code_ = code;
      if (gtk_main_level() > 0) gtk_main_quit();
    });
  }

  void add_page_script(std::string script) override {
    // Goes into the content manager shared by the windows and runs in the top frame only, before
    // the page's own scripts.
    WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_.get(), user_script);
    webkit_user_script_unref(user_script);  // a boxed type, not a GObject
  }

  bridge::ChannelSink& channels() override { return channels_; }

  std::optional<std::string> print(const std::string& label, const std::optional<PrintPage>& page) override {
    auto printer = printers_.find(label);
    if (printer == printers_.end()) return "window " + label + " not found";
    printer->second->print(page);
    // Nothing returned means only that the print was handed over. A dialog the user cancels later,
    // or a print still waiting in the queue, looks the same to the caller.
    return std::nullopt;
  }

  bool choose_save_path(const std::string& label, const std::string& file_name, const std::filesystem::path& folder,
                        std::function<void(std::optional<std::filesystem::path>)> done) override {
    auto found = windows_.find(label);
    if (found == windows_.end()) return false;
    // The dialog is only built and shown here; the method returns while it is still open, and the
    // answer comes later through the "response" signal.
    GtkWidget* dialog = gtk_file_chooser_dialog_new(nullptr, GTK_WINDOW(found->second), GTK_FILE_CHOOSER_ACTION_SAVE,
                                                    "_Cancel", GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // A name already taken is not overwritten: the file gets "-2", "-3" … instead, so no question is asked.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    gtk_file_chooser_set_create_folders(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_file_chooser_set_current_name(chooser, file_name.c_str());
    GtkFileFilter* filter = gtk_file_filter_new();
    // "stock.xlsx" gets the Excel filter and every other name the JSON one. The filter only
    // narrows the files listed; it adds no extension to a name the user types.
    const bool workbook = file_name.ends_with(".xlsx");
    gtk_file_filter_set_name(filter, workbook ? "Excel" : "JSON");
    gtk_file_filter_add_pattern(filter, workbook ? "*.xlsx" : "*.json");
    gtk_file_chooser_add_filter(chooser, filter);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // Moved to the heap because the dialog outlives this call. The response handler takes
    // ownership back and frees it after the answer, and its address also serves as the key by
    // which that handler is disconnected.
    auto* pending = new std::function<void(std::optional<std::filesystem::path>)>(std::move(done));
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
                       std::unique_ptr<std::function<void(std::optional<std::filesystem::path>)>> answer(
                           static_cast<std::function<void(std::optional<std::filesystem::path>)>*>(data));
                       std::optional<std::filesystem::path> chosen;
                       // Cancel, Escape and closing the dialog arrive as other responses and leave
                       // `chosen` empty, which the caller receives as "no file".
                       if (response == GTK_RESPONSE_ACCEPT) {
                         if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(self))) {
                           chosen = std::filesystem::path(name);
                           g_free(name);
                         }
                       }
                       // Disconnected first: destroying the dialog must not answer twice.
                       g_signal_handlers_disconnect_by_data(self, data);
                       gtk_widget_destroy(GTK_WIDGET(self));
                       (*answer)(std::move(chosen));
                     }),
                     pending);
    gtk_widget_show(dialog);
    return true;
  }

  std::filesystem::path downloads_folder() const override {
    // Null when the desktop names no such folder. If both this and the home folder are /home/u,
    // the answer is /home/u/Downloads. The folder is only named here, not created.
    const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    const std::filesystem::path home = g_get_home_dir();
    // Without a Downloads folder of its own GLib answers the home folder itself; the file then goes to one.
    if (folder && *folder && std::filesystem::path(folder) != home) return folder;
    return home / "Downloads";
  }

  std::optional<WindowState> window_state(const std::string& label) const override {
    auto found = windows_.find(label);
    if (found == windows_.end()) return std::nullopt;
    GtkWindow* window = GTK_WINDOW(found->second);
    WindowState state;
    // GTK and GDK measure in logical pixels; everything is gathered in that unit first and
    // converted once at the end.
    const int scale = gtk_widget_get_scale_factor(found->second);
    state.scale_factor = scale;
    state.title = gtk_window_get_title(window) ? gtk_window_get_title(window) : "";
    gtk_window_get_size(window, &state.inner_width, &state.inner_height);
    gtk_window_get_position(window, &state.outer_x, &state.outer_y);
    state.outer_width = state.inner_width;
    state.outer_height = state.inner_height;
    state.inner_x = state.outer_x;
    state.inner_y = state.outer_y;
    // A window has a native one only after it is realised. Until then the outer rectangle equals
    // the inner one and the minimized and fullscreen flags stay false; afterwards the outer one
    // includes the window manager's frame.
    if (GdkWindow* native = gtk_widget_get_window(found->second)) {
      GdkRectangle frame;
      gdk_window_get_frame_extents(native, &frame);
      state.outer_x = frame.x;
      state.outer_y = frame.y;
      state.outer_width = frame.width;
      state.outer_height = frame.height;
      gdk_window_get_origin(native, &state.inner_x, &state.inner_y);
      const GdkWindowState flags = gdk_window_get_state(native);
      state.minimized = flags & GDK_WINDOW_STATE_ICONIFIED;
      state.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
    }
    // At a scale of 2, a window of 800 by 600 at (100, 50) is reported as 1600 by 1200 at (200,
    // 100). A size or position added to the state must join this list to be in the same unit.
    for (int* value : {&state.inner_x, &state.inner_y, &state.inner_width, &state.inner_height, &state.outer_x,
                       &state.outer_y, &state.outer_width, &state.outer_height}) {
      *value *= scale;
    }
    state.visible = gtk_widget_get_visible(found->second);
    state.focused = gtk_window_is_active(window);
    state.maximized = gtk_window_is_maximized(window);
    state.resizable = gtk_window_get_resizable(window);
    state.decorated = gtk_window_get_decorated(window);
    state.closable = gtk_window_get_deletable(window);
    return state;
  }

 private:
  // Gives an empty string for a view that is not in the map, for example one whose window has
  // already closed.
  std::string label_of(WebKitWebView* view) const {
    for (const auto& [label, candidate] : views_) {
      if (candidate == view) return label;
    }
    return "";
  }

  // The window shows only the program's own pages; any other address is handed to the system's opener
  // instead, and a request for a new window opens none.
  gboolean decide_navigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // FALSE leaves the decision, here one about a response, to WebKit's default handling.
      return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool own = is_own_page(address ? address : "");
    // Three cases remain from here. An own page in the same window loads normally, an own page
    // asked for in a new window is dropped, and a foreign address is dropped and given to
    // open_outside.
    if (own && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    webkit_policy_decision_ignore(decision);
    if (!own && options_.open_outside) options_.open_outside(address);
    return TRUE;
  }

  static bool is_own_page(std::string_view address) {
    const std::string origin = bridge::kPageOrigin;
    // The slash stops an origin from matching a longer one that merely begins with it: for an
    // origin O, "O" and "O/a" pass, but "Ox" does not. The blob form covers objects the page makes
    // itself, such as a generated file.
    for (const std::string& own : {origin, "blob:" + origin}) {
      if (address == own || address.starts_with(own + "/")) return true;
    }
    return address == "about:blank";
  }

  void window_closed(GtkWidget* closed) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
      if (it->second != closed) continue;
      // Detached first, so channel messages still in the queue find no view instead of a destroyed
      // one.
      if (it->first == "main") channels_.attach(nullptr);
      views_.erase(it->first);
      printers_.erase(it->first);
      // Erased last, because `it->first` is the label the two erasures above still need.
      windows_.erase(it);
      break;
    }
    // The last window ends the loop. One closed before run() has started finds no loop to quit,
    // and run() then returns at once.
    if (windows_.empty() && gtk_main_level() > 0) gtk_main_quit();
  }

  // WebKitWebDriver starts the program with --automation and drives the main window's web view.
  void enable_automation() {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       auto* app = static_cast<GtkApplication*>(self);
                       WebKitApplicationInfo* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, app->options_.application_name.c_str());
                       // A version that does not parse is left out, and the session then gets the
                       // name alone.
                       if (auto version = manifest::SemanticVersion::parse(app->options_.version)) {
                         webkit_application_info_set_version(info, static_cast<guint64>(version->major),
                                                             static_cast<guint64>(version->minor),
                                                             static_cast<guint64>(version->patch));
                       }
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       // The driver asks for a view to control and is given the main window's
                       // existing one, not a new one. It gets null when that window is closed.
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                                          auto* app = static_cast<GtkApplication*>(self);
                                          auto main = app->views_.find("main");
                                          return main == app->views_.end() ? nullptr : main->second;
                                        }),
                                        app);
                     }),
                     this);
  }

  ApplicationOptions options_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_;
  // Plain pointers, because GTK owns the window and the window owns its view. They are valid from
  // open_window until window_closed removes them.
  std::map<std::string, GtkWidget*> windows_;
  std::map<std::string, WebKitWebView*> views_;
  std::map<std::string, std::unique_ptr<Printer>> printers_;
  ScriptChannels channels_;
  // Stays 0 unless request_exit stores another value, so closing the last window ends the program
  // with 0.
  std::atomic<int> exit_code_{0};
};

}  // namespace
}  // namespace pelmora::platform::gtk

namespace pelmora::platform {

std::unique_ptr<Application> create_application(ApplicationOptions options) {
  return std::make_unique<gtk::GtkApplication>(std::move(options));
}

}  // namespace pelmora::platform
