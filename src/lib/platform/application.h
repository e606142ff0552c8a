#pragma once
// The window runtime behind which every platform (GTK and WebKitGTK here) stands. Nothing above this folder
// includes a toolkit's headers.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge/command.h"
#include "shell_context.h"

namespace pelmora::platform {

struct ApplicationOptions {
  std::string application_name;  // for the automation session and the window manager
  std::string version;
  const manifest::AssetTable* assets = nullptr;  // served under the page origin
  std::filesystem::path web_view_data;           // the web view's storage and caches
  bool automation = false;                       // let WebKitWebDriver drive the window
  std::filesystem::path print_to_pdf_folder;     // tests: print into numbered PDF files instead of the dialog
  bool report_first_paint = false;               // the start benchmark: say on stdout when the page is painted
  std::string content_security_policy;           // sent with every page of the embedded assets
  // An address the window was asked to go to outside the program's own pages (called on the main thread).
  std::function<void(const std::string& address)> open_outside;
  // Every command posted to the bridge scheme; called on the main thread.
  std::function<void(bridge::Request, bridge::Reply)> dispatch;
};

// What the window commands of the bridge report; sizes and positions in physical pixels.
// The paper of one print, when the page asks for a size of its own (a till roll, a label); margins 0.
struct PrintPage {
  double width_mm = 0;
  double height_mm = 0;
};

struct WindowState {
  std::string title;
  int inner_x = 0, inner_y = 0, inner_width = 0, inner_height = 0;
  int outer_x = 0, outer_y = 0, outer_width = 0, outer_height = 0;
  double scale_factor = 1;
  bool visible = false, focused = false, maximized = false, minimized = false, fullscreen = false;
  bool resizable = false, decorated = false, closable = false;
};

class Application {
 public:
  virtual ~Application() = default;

  // Opens a window with its web view on the page `window.url` of the embedded assets. Throws
  // std::runtime_error when the window cannot be created.
  virtual void open_window(const manifest::WindowConfig& window) = 0;
  // Runs the event loop until the last window closes (0) or request_exit; returns the exit code.
  virtual int run() = 0;
  // Callable from any thread.
  virtual void request_exit(int code) = 0;
  // A script run at the start of every page; only scripts added before open_window reach its web view.
  virtual void add_page_script(std::string script) = 0;
  // Channel messages to the page of the main window, in order, from any thread.
  virtual bridge::ChannelSink& channels() = 0;
  // Runs the page's print in the web view of window `label`, on paper of `page` when given; the error
  // text when it cannot be handed over.
  virtual std::optional<std::string> print(const std::string& label, const std::optional<PrintPage>& page) = 0;
  // The state of window `label`, nothing when there is no such window. Main thread only.
  virtual std::optional<WindowState> window_state(const std::string& label) const = 0;
  // Shows the save dialog over window `label`, `file_name` proposed in `folder`; calls `done` once on the main
  // thread with the chosen file, or nothing when the user closed the dialog. Answers false (and never calls
  // `done`) when no dialog can open. Main thread only.
  virtual bool choose_save_path(const std::string& label, const std::string& file_name, const std::filesystem::path& folder,
                                std::function<void(std::optional<std::filesystem::path>)> done) = 0;
  // The user's Downloads folder (named by the desktop's settings, else "Downloads" in the home folder).
  virtual std::filesystem::path downloads_folder() const = 0;
};

// Creates the window runtime and its event loop on the calling (main) thread. Throws std::runtime_error
// when there is no display or the toolkit cannot start.
std::unique_ptr<Application> create_application(ApplicationOptions options);

}  // namespace pelmora::platform
