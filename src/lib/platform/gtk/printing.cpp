/*
 * Prints a web view's page through the dialog or into numbered PDF files. Requests are queued as
 * start functions, and start_waiting runs one only while no operation is current. watch() makes an
 * operation current; done() clears it and schedules the next from the main loop. A request with
 * neither a PDF folder nor a page size bypasses the queue and runs the page's own window.print().
 */
#include "platform/gtk/printing.h"

#include <gtk/gtk.h>

#include <string>

namespace pelmora::platform::gtk {

Printer::Printer(WebKitWebView* view, std::filesystem::path pdf_folder)
    : view_(view), pdf_folder_(std::move(pdf_folder)) {
  // Connected only when printing into files; otherwise the page's window.print() keeps WebKit's
  // own dialog.
  if (!pdf_folder_.empty()) g_signal_connect(view_, "print", G_CALLBACK(on_page_print), this);
}

Printer::~Printer() {
  // The idle callback holds a plain pointer to this printer, so it must not run after the
  // destructor.
  if (next_source_ != 0) g_source_remove(next_source_);
  if (current_ != nullptr) g_signal_handlers_disconnect_by_data(current_, this);
}

namespace {

// Paper of exactly the asked size, without margins: the page's own layout places everything on it.
void use_page(WebKitPrintOperation* operation, const PrintPage& page) {
  GtkPaperSize* paper = gtk_paper_size_new_custom("pelmora-page", "PELMORA", page.width_mm, page.height_mm, GTK_UNIT_MM);
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_MM);
  webkit_print_operation_set_page_setup(operation, setup);
  g_object_unref(setup);
  gtk_paper_size_free(paper);
}

}  // namespace

void Printer::print(const std::optional<PrintPage>& page) {
  if (pdf_folder_.empty() && !page) {
    webkit_web_view_evaluate_javascript(view_, "window.print()", -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    return;
  }
  enqueue([this, page] {
    WebKitPrintOperation* operation = webkit_print_operation_new(view_);
    if (page) use_page(operation, *page);
    if (pdf_folder_.empty()) {
      // Watched before the dialog: the dialog runs its own loop, where another print may be asked for.
      watch(operation);
      GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
      if (webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr) !=
          WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        // No print was started, so the operation is cleared here to let the queue go on.
        done(operation);
      }
    } else {
      print_to_pdf(operation);
    }
    g_object_unref(operation);
  });
}

gboolean Printer::on_page_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer self) {
  auto* printer = static_cast<Printer*>(self);
  // The operation may have to wait its turn after this signal returns; the queued function
  // releases the reference.
  g_object_ref(operation);
  printer->enqueue([printer, operation] {
    printer->print_to_pdf(operation);
    g_object_unref(operation);
  });
  return TRUE;  // no dialog
}

void Printer::enqueue(std::function<void()> start) {
  waiting_.push_back(std::move(start));
  start_waiting();
}

void Printer::start_waiting() {
  // A print that never started (its dialog cancelled) leaves nothing to wait for.
  while (current_ == nullptr && !waiting_.empty()) {
    auto start = std::move(waiting_.front());
    // Removed before it is started: the dialog's nested loop can enter this method again, and must
    // not find the same print at the front.
    waiting_.pop_front();
    start();
  }
}

void Printer::watch(WebKitPrintOperation* operation) {
  current_ = operation;
  // Held until done(), since the starter drops its own reference as soon as the print is under
  // way.
  g_object_ref(operation);
  g_signal_connect(operation, "finished", G_CALLBACK(on_finished), this);
}

void Printer::on_finished(WebKitPrintOperation* operation, gpointer self) {
  static_cast<Printer*>(self)->done(operation);
}

void Printer::done(WebKitPrintOperation* operation) {
  // A second call for the same operation, or one for an earlier operation, changes nothing.
  if (operation != current_) return;
  current_ = nullptr;
  g_signal_handlers_disconnect_by_data(operation, this);
  g_object_unref(operation);
  // The next print starts from the main loop, not inside the finished operation's own signal.
  if (!waiting_.empty() && next_source_ == 0) {
    next_source_ = g_idle_add(+[](gpointer self) -> gboolean {
      auto* printer = static_cast<Printer*>(self);
      // Cleared first, so the prints started below can schedule a source of their own.
      printer->next_source_ = 0;
      printer->start_waiting();
      return G_SOURCE_REMOVE;
    }, this);
  }
}

void Printer::print_to_pdf(WebKitPrintOperation* operation) {
  std::filesystem::create_directories(pdf_folder_);
  const auto file = pdf_folder_ / ("print-" + std::to_string(++printed_) + ".pdf");
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  g_free(uri);
  // Watched before printing starts, so its "finished" signal cannot be missed.
  watch(operation);
  webkit_print_operation_print(operation);
}

}  // namespace pelmora::platform::gtk
