#include "platform/gtk/first_paint.h"

#include <cstdio>

namespace pelmora::platform::gtk {

void report_first_paint(WebKitUserContentManager* content) {
  // Two animation frames after the document is parsed (module scripts have run by then), the frame that
  // shows the page's first content has been painted.
  static constexpr const char* script =
      "addEventListener('DOMContentLoaded', () => requestAnimationFrame(() => requestAnimationFrame(() =>"
      " window.webkit.messageHandlers.pelmoraFirstPaint.postMessage(0))), { once: true });";
  WebKitUserScript* user_script = webkit_user_script_new(script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);
  g_signal_connect(content, "script-message-received::pelmoraFirstPaint",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
                     static bool reported = false;
                     if (reported) return;
                     reported = true;
                     std::printf("first-paint %lld\n", static_cast<long long>(g_get_real_time()));
                     std::fflush(stdout);
                   }),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "pelmoraFirstPaint");
}

}  // namespace pelmora::platform::gtk
