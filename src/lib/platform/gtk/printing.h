#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include <webkit2/webkit2.h>

#include "platform/application.h"

namespace pelmora::platform::gtk {

// Prints the page of `view`. Normally the page's own print runs ("window.print()", which opens the print
// dialog); a print on paper of its own opens the dialog with that paper chosen, since WebKit lays the
// page out on the dialog's paper and ignores a CSS page size. With a PDF folder (a test setting) every
// print goes straight into the next file "print-<n>.pdf" of that folder, without a dialog; the host then
// starts the print itself, because a web view driven by WebKitWebDriver ignores the page's print.
class Printer {
 public:
  Printer(WebKitWebView* view, std::filesystem::path pdf_folder);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  void print(const std::optional<PrintPage>& page);

 private:
  static gboolean on_page_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer self);
  static void on_finished(WebKitPrintOperation* operation, gpointer self);
  void enqueue(std::function<void()> start);
  void start_waiting();
  void watch(WebKitPrintOperation* operation);
  void done(WebKitPrintOperation* operation);
  void print_to_pdf(WebKitPrintOperation* operation);

  WebKitWebView* view_;
  std::filesystem::path pdf_folder_;
  int printed_ = 0;
  // A page prints one operation at a time: one started while another is still being printed could be
  // lost, so each print waits here until the one before it has finished.
  std::deque<std::function<void()>> waiting_;
  WebKitPrintOperation* current_ = nullptr;
  guint next_source_ = 0;
};

}  // namespace pelmora::platform::gtk
