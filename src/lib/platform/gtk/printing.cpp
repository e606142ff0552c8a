#include "platform/gtk/printing.h"

#include <gtk/gtk.h>

#include <string>

namespace pelmora::platform::gtk {

Printer::Printer(WebKitWebView* view, std::filesystem::path pdf_folder)
    : view_(view), pdf_folder_(std::move(pdf_folder)) {
  if (!pdf_folder_.empty()) g_signal_connect(view_, "print", G_CALLBACK(on_page_print), this);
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
  WebKitPrintOperation* operation = webkit_print_operation_new(view_);
  if (page) use_page(operation, *page);
  if (pdf_folder_.empty()) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
    webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  } else {
    print_to_pdf(operation);
  }
  g_object_unref(operation);
}

gboolean Printer::on_page_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer self) {
  static_cast<Printer*>(self)->print_to_pdf(operation);
  return TRUE;  // no dialog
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
  // The operation lives until it has written the file.
  g_object_ref(operation);
  g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* done, gpointer) {
                     g_object_unref(done);
                   }),
                   nullptr);
  webkit_print_operation_print(operation);
}

}  // namespace pelmora::platform::gtk
